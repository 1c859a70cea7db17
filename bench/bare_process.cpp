// The baseline of `tolvane --help`: a process that loads nothing and exits.
int main() { return 0; }
