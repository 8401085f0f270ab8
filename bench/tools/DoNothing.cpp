// The floor of the process-start benchmark: a C++ program that does nothing.
int main() { return 0; }
