/*
 * Starts the program with the service address set by the build.
 */
#include "main/entry_point.h"

#ifndef QELVO_SERVICE_URL
#error "QELVO_SERVICE_URL must be defined by the build"
#endif

int main(int argc, char** argv) {
  return qelvo::program_main(argc, argv, QELVO_SERVICE_URL);
}
