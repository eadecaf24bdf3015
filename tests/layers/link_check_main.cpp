// The executable around one library whose link the build checks; it never runs.
int main() {
  return 0;
}
