// Test-only helpers shared by every test program.
