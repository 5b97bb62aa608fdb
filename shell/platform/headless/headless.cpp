// Gives this source one symbol; the result is always 0.
int headless_placeholder() { return 0; }
