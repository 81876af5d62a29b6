/*
 * Hands the process arguments to run_cli and exits with its result.
 */
#include "app/cli.h"

int main(int argc, char** argv) { return app::run_cli(argc, argv); }
