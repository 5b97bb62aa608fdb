// The entry point of the layer link checks: each check links one library
// whole with only the libraries below it, and has nothing to run.
int main() { return 0; }
