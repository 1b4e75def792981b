// A stand-in child for the runner tests: does what its arguments say, step by step.
// Extended by the runner's tests; kept free of Qt so it starts fast.

int main() { return 0; }
