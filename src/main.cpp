#include "shell/app.hpp"

int main(int argc, char** argv) { od::shell::run(argc, argv); }
