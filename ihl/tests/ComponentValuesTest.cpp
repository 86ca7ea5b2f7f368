/*
 * Checks the small value types that component code passes around: the reference-counting interface
 * pointer, the array of plain values, the UTF-16 string, and the loader that opens a bundle and
 * finds its functions by name. Each test builds its own objects and checks results by exact
 * counts, indexes or text. The loader test depends on toy bundles in a folder given by the build.
 */
#include "CipIfacePtr.h"
#include "CipInterfaces.h"
#include "CipModuleAccess.h"
#include "CipPodArray.h"
#include "CipUnicodeString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts its references; the interface pointer tests watch it.
class Counted : public CipUnknown_i {
public:
    CipResult QueryInterface(const CipGUID&, void** out) override
    {
        *out = this;
        // The caller receives a reference of its own, as component interfaces require.
        AddRef();
        return 0;
    }
    int32_t AddRef() override { return ++count; }
    // Deletes nothing at zero: the objects live on the test's stack, and their counts are read
    // after the pointers are gone.
    int32_t Release() override { return --count; }
    // The test's own reference, so an object held by one interface pointer shows 2 and a released
    // one shows 1.
    int32_t count = 1;
};

TEST(ComponentValues, InterfacePointerHoldsOneReferenceOfItsOwn)
{
    Counted a, b;
    {
        CipIfacePtr<Counted> p;
        EXPECT_FALSE(p);
        p = &a;
        EXPECT_EQ(a.count, 2);
        p = p.Get();
        EXPECT_EQ(a.count, 2) << "assigning the same pointer keeps one reference";
        CipIfacePtr<Counted> copy(p);
        EXPECT_EQ(a.count, 3);
        // Assigning b drops one reference to a, from 3 to 2, as the copy still holds its own.
        p = &b;
        EXPECT_EQ(a.count, 2);
        EXPECT_EQ(b.count, 2);
        p.Release();
        EXPECT_EQ(b.count, 1);
        EXPECT_FALSE(p);
        *p.Out() = &b;  // an out parameter hands over a reference it added
        // Stands for the reference a callee adds before handing an object out. The pointer
        // releases it at the end of the scope, bringing b back to 1.
        b.AddRef();
    }
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(b.count, 1);
}

TEST(ComponentValues, PodArrayMakesCopiesAndRefusesAbsurdSizes)
{
    CipPodArray<uint8_t> bytes(5, 7);
    EXPECT_EQ(bytes.size(), 5u);
    EXPECT_EQ(bytes[4], 7);
    bytes.Make(0, 0);
    EXPECT_EQ(bytes.size(), 0u);
    CipPodArray<uint64_t> huge;
    // SIZE_MAX / 4 elements of 8 bytes need about twice what size_t can count, so the byte count
    // overflows. The refusal must leave the array empty.
    EXPECT_THROW(huge.Make(SIZE_MAX / 4, 0), std::bad_alloc);
    EXPECT_EQ(huge.size(), 0u);
}

TEST(ComponentValues, UnicodeStringSearchesByUnit)
{
    // The indexes below follow from this layout: slashes at 0, 5 and 9, "xmp" at 6 and again at
    // 10, the colon at 13 and "Rating" from 14 to 19.
    const CipUnicodeString text("/app1/xmp/xmp:Rating");
    const CipUnicodeString slash("/");
    const CipUnicodeString xmp("xmp");
    EXPECT_EQ(text.Length(), 20);
    EXPECT_EQ(text.Find(&xmp, 0), 6);
    EXPECT_EQ(text.Find(&xmp, 7), 10);
    EXPECT_EQ(text.Find(&xmp, -1), -1);
    EXPECT_EQ(text.Find(static_cast<const CipUnicodeString*>(nullptr), 0), -1);
    EXPECT_EQ(text.FindLast(&slash, -1), 9) << "end -1 searches the whole text";
    EXPECT_EQ(text.FindLast(&slash, 9), 5) << "an occurrence must lie before the end";
    // The second "xmp" covers 10 to 12, so it lies before the end 13. With end 12 its last unit
    // falls outside, and the one at 6 is found.
    EXPECT_EQ(text.FindLast(&xmp, 13), 10);
    EXPECT_EQ(text.FindLast(&xmp, 12), 6);
    EXPECT_EQ(text.FindCharacter(u':', 0), 13);
    EXPECT_EQ(text.FindLastCharacter(u'/', -1), 9);
    EXPECT_EQ(text.FindCharacter(u'#', 0), -1);
    EXPECT_EQ(text.CharacterAt(1), u'a');
    EXPECT_EQ(text.CharacterAt(20), 0);
    EXPECT_EQ(text.CharacterAt(-1), 0);

    const CipUnicodeString slashes("///");
    EXPECT_EQ(slashes.SkipCharacter(u'/', 0), -1);
    EXPECT_EQ(slashes.SkipCharacterBackward(u'/', -1), -1);
    EXPECT_EQ(text.SkipCharacter(u'/', 0), 1);
    EXPECT_EQ(text.SkipCharacter(u'/', -2), -1);
    // Going back from the end over both slashes stops at the "b", index 1. A text of slashes alone
    // has no such place and gives -1.
    EXPECT_EQ(CipUnicodeString("ab//").SkipCharacterBackward(u'/', -1), 1);

    EXPECT_EQ(text.Substring(6, 3).ToUTF8(), "xmp");
    EXPECT_EQ(text.Left(5).ToUTF8(), "/app1");
    EXPECT_EQ(text.Mid(14).ToUTF8(), "Rating");
    EXPECT_EQ(text.Substring(30, 2).Length(), 0);
    // Only two units remain from 18, so the count of 100 is cut to 2; a start beyond the text
    // gives an empty string.
    EXPECT_EQ(text.Substring(18, 100).ToUTF8(), "ng");
    EXPECT_EQ(CipUnicodeString().Mid(0).Length(), 0);
}

TEST(ComponentValues, UnicodeStringComparesAndConvertsText)
{
    const CipUnicodeString a("Rating Élan");
    const CipUnicodeString b("rating élan");
    EXPECT_FALSE(a.IsEqual(&b, false));
    EXPECT_TRUE(a.IsEqual(&b, true));
    EXPECT_FALSE(a.IsEqual(static_cast<const CipUnicodeString*>(nullptr), true));
    const std::u16string platform = u"RATING ÉLAN";
    EXPECT_TRUE(a.IsEqual(&platform, true));

    const CipUnicodeString emoji("x\xF0\x9F\x98\x80y");
    EXPECT_EQ(emoji.Length(), 4) << "a character outside the basic plane takes two units";
    EXPECT_EQ(emoji.ToUTF8(), "x\xF0\x9F\x98\x80y");
    // 0xC3 announces a second byte, but "(" is not a continuation byte. The lead byte alone
    // becomes U+FFFD, "(" is kept, and 0xFF, which is never valid in UTF-8, becomes another: four
    // units in all.
    const CipUnicodeString broken("a\xC3\x28\xFF");
    EXPECT_EQ(broken.Length(), 4);
    EXPECT_EQ(broken.CharacterAt(1), 0xFFFD);
    EXPECT_EQ(broken.CharacterAt(2), u'(');

    CipUnicodeString assigned;
    assigned = "text";
    EXPECT_EQ(assigned.Length(), 4);
    assigned.Clear();
    EXPECT_EQ(assigned.Length(), 0);
}

TEST(ComponentValues, ModuleAccessOpensABundleByPathAndResolvesByName)
{
    // Braces are needed here: with parentheses the line would declare a function instead of an
    // object.
    CipModuleAccess none{CipUnicodeString()};
    EXPECT_FALSE(none.IsLoaded()) << "an empty path constructs without loading";
    EXPECT_EQ(none.GetFunction(CipUnicodeString("toy_Word")), nullptr);
    EXPECT_EQ(none.Load(), kCipEmptyName);

    CipModuleAccess toy{CipUnicodeString(TOY_BUNDLES_DIR "/toyalpha.bundle")};
    EXPECT_TRUE(toy.IsLoaded());
    auto word = reinterpret_cast<const char* (*)()>(toy.GetFunction(CipUnicodeString("toy_Word")));
    ASSERT_NE(word, nullptr);
    EXPECT_STREQ(word(), "alpha");
    EXPECT_EQ(toy.GetFunction(CipUnicodeString("CreateObject")), nullptr);
    EXPECT_EQ(toy.GetFunction(CipUnicodeString("")), nullptr);
    // The function pointer fetched above leads into the bundle, so it is not called after this.
    EXPECT_EQ(toy.Unload(), 0);
    EXPECT_NE(toy.GetFunction(CipUnicodeString("toy_Word")), nullptr) << "a lookup loads again";

    // The constructor throws a plain number, and catching it by hand allows its value to be
    // checked, where EXPECT_THROW would check only the type.
    try {
        CipModuleAccess missing{CipUnicodeString(TOY_BUNDLES_DIR "/nothing.bundle")};
        ADD_FAILURE() << "a missing bundle must not construct";
    } catch (uint32_t result) {
        EXPECT_EQ(result, 0x80100008u);
    }
}

}  // namespace
