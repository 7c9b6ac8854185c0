/*
 * Leaves the whole run, including the end of the process, to run_main.
 */
#include "cli/run.hpp"

int main(int argc, char** argv) { return tov::cli::run_main(argc, argv); }
