/* SPDX-License-Identifier: MIT */
// The run's policy: what the command line asks for, over every name, and
// the exit status.
#ifndef MIVO_RUN_H
#define MIVO_RUN_H

#include <vector>

#include "command_line.h"

// The whole tool over the arguments after the program's own name: 0 when
// every name was packed (and for --help and --version), 1 for the usage
// line, a command line in error, and when any name failed.
int run_tool(const std::vector<Argument>& arguments);

#endif
