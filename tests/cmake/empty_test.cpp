// A test program for the registration guard's throwaway project; it is never built.
int main() {
    return 0;
}
