/*
 * Runs VantorelMain once, without command-line options, and exits with its status.
 */
#include "main.h"

int main() { return VantorelMain(); }
