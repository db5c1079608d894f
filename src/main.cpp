// relevel: renames a security level in the Wildcat! 3.x user database.
int main() { return 0; }
