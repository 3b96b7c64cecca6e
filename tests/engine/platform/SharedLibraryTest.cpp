/*
 * Opens real shared libraries through SharedLibrary, which takes a list of candidate names, and
 * looks functions up by name. Open comes before Symbol, and a failure of either is read back from
 * error().
 */
#include "engine/platform/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::SharedLibrary;

TEST(SharedLibrary, OpensTheFirstNameThatExistsAndFindsItsFunctions) {
    // The first name does not exist, so Open succeeds only by going on to the second.
    SharedLibrary maths({"libnotekart-no-such-library.so.1", "libm.so.6"});
    ASSERT_TRUE(maths.Open()) << maths.error();
    auto cosine = maths.Symbol<double (*)(double)>("cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(maths.Symbol<void (*)()>("notekart_no_such_function"), nullptr);
    EXPECT_NE(maths.error().find("notekart_no_such_function"), std::string::npos) << maths.error();
}

TEST(SharedLibrary, ALibraryThatIsNotThereIsAnErrorNamingIt) {
    SharedLibrary missing({"libnotekart-no-such-library.so.1"});
    EXPECT_FALSE(missing.Open());
    EXPECT_FALSE(missing.Open()) << "asked again: the same answer";
    EXPECT_NE(missing.error().find("libnotekart-no-such-library.so.1"), std::string::npos) << missing.error();
    EXPECT_EQ(missing.Symbol<void (*)()>("cos"), nullptr);
}

}  // namespace
