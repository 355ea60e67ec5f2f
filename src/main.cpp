// The program: with arguments the batch commands, without them the
// interactive program.
#include "cli/cli.hpp"

int main(int argc, char** argv) { return perfo::cli::Main(argc, argv); }
