// kxhunt entry point (filled in as the engine's front ends land).
int main() { return 0; }
