// The trivial C++ program (standard library only) whose fork + exec + exit is the baseline
// of a server's start.
#include <string>

int main(int argc, char** argv)
{
    const std::string nome = argc > 0 ? argv[0] : "";
    return nome.empty() ? 1 : 0;
}
