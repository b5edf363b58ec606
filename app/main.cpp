/*
 * Hands the command line to Run and returns its exit status.
 */
#include "app/App.h"

int main(int argc, char** argv) { return cd::app::Run(argc, argv); }
