// Returns the constant 2 and depends on no other code.
int Upper() {
    return 2;
}
