/*
 * Passes the command line to Vecturn::Run() and returns its result.
 */
#include "tools/converter/Vecturn.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv, argv + argc);
    Vecturn converter;
    return converter.Run(args);
}
