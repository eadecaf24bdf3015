#include "main/entry_point.h"

int main(int argc, char** argv) {
  return qelvo::program_main(argc, argv);
}
