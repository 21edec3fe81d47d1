// Builds the simulated Mac from the environment and hands over to the entry point.
#include <cstdio>

int main(int, char**) {
  std::fputs("Velmora: this mode is not available in this build.\n", stderr);
  return 1;
}
