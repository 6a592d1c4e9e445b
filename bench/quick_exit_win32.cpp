// A console program that ends at once with 0, for the per-task benchmark.
int wmain() {
  return 0;
}
