#include "RealDisplaySupport.h"
TEST(ConsoleRealDisplay, Placeholder)
{
    REQUIRE_REAL_DISPLAY();
}
int main(int argc, char **argv)
{
    return realdisplay::Main(argc, argv);
}
