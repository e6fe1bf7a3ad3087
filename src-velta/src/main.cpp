#include "lib/startup.hpp"

int main() { return veskor::run(); }
