// The common main of every suite: wxBase is initialised for the whole run, as the program
// itself does around its main loop.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer wx(argc, argv);
    if (!wx.IsOk())
        return 2;
    return RUN_ALL_TESTS();
}
