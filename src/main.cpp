// The program halvane: starts, runs and ends the application.
int main() { return 0; }
