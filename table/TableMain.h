#pragma once

// Zarn Unit Table's start: its command line, read before any application object exists, then
// the window on what it names. main() is one call of TableMain().
int TableMain(int argc, char *argv[]);
