int fixture_placeholder() { return 0; }
