/*
 * Checks how a JPEG segment is classified from its leading bytes and which flags a rewrite then
 * gives it. SegmentCode turns the bytes into a small code, and SegmentFlags combines that code
 * with the rewrite kind, the marker and a maker value. The seen array belongs to the caller and
 * carries state from one SegmentFlags call to the next, so the order of calls on one array
 * matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "ihlVanishScan.h"

namespace {

int codeOf(const std::string& data)
{
    // The size is passed explicitly because the signatures contain NUL bytes, so "MPF\0II*" must
    // arrive as 7 bytes and not as 3.
    return ihl::SegmentCode(reinterpret_cast<const uint8_t*>(data.data()), static_cast<uint32_t>(data.size()));
}

}  // namespace

TEST(VanishSegments, CodesFromTheLeadingBytes)
{
    using namespace std::string_literals;
    // A name cut short of its NUL bytes yields 0. For Photoshop data the resource id decides:
    // 0x0404 yields 5 and 0x040C yields 0.
    struct Case {
        std::string data;
        int code;
    } cases[] = {
        {"Exif\0\0MM"s, 1},
        {"Exif"s, 0},
        {"http://ns.adobe.com/xap/1.0/\0<x:xmpmeta"s, 2},
        {"http://ns.adobe.com/xap/1.0"s, 0},
        {"MPF\0II*"s, 3},
        {"ICC_PROFILE\0\1\1"s, 4},
        {"Photoshop 3.0\0" "8BIM\x04\x04\0\0\0\0\0\x10"s, 5},
        {"Photoshop 3.0\0" "8BIM\x04\x0C\0\0\0\0"s, 0},
        {"JFIF\0"s, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codeOf(c.data), c.code) << c.data.substr(0, 12);
}

TEST(VanishSegments, RotationKeepsOnlyTheFirstExifSegment)
{
    bool seen[6] = {};
    EXPECT_EQ(ihl::SegmentFlags(ihl::RewriteKind::Rotation, 0xFFE1, 1, 0, seen), 0u);
    EXPECT_EQ(ihl::SegmentFlags(ihl::RewriteKind::Rotation, 0xFFE1, 1, 0, seen), 1u);
    // A fresh array makes the next call a first segment again. The maker value 1 changes that
    // first answer from 0 to 8, while the repeat is still 1.
    bool other[6] = {};
    EXPECT_EQ(ihl::SegmentFlags(ihl::RewriteKind::Rotation, 0xFFE1, 1, 1, other), 8u);
    EXPECT_EQ(ihl::SegmentFlags(ihl::RewriteKind::Rotation, 0xFFE1, 1, 1, other), 1u);
}

TEST(VanishSegments, TablesOfBothRewrites)
{
    struct Case {
        ihl::RewriteKind kind;
        uint16_t marker;
        int code;
        int maker;
        uint32_t flags;
    } cases[] = {
        {ihl::RewriteKind::Rotation, 0xFFE1, 2, 1, 0},  {ihl::RewriteKind::Rotation, 0xFFE2, 3, 0, 2},
        {ihl::RewriteKind::Rotation, 0xFFE2, 4, 0, 0},  {ihl::RewriteKind::Rotation, 0xFFED, 5, 0, 0},
        {ihl::RewriteKind::Rotation, 0xFFE1, 0, 0, 1},  {ihl::RewriteKind::Rotation, 0xFFFE, 0, 0, 1},
        {ihl::RewriteKind::Other, 0xFFE1, 1, 0, 0},     {ihl::RewriteKind::Other, 0xFFE1, 1, 1, 8},
        {ihl::RewriteKind::Other, 0xFFE1, 2, 0, 4},     {ihl::RewriteKind::Other, 0xFFE1, 0, 0, 1},
        {ihl::RewriteKind::Other, 0xFFE2, 4, 0, 0},     {ihl::RewriteKind::Other, 0xFFE2, 3, 0, 2},
        {ihl::RewriteKind::Other, 0xFFE2, 0, 0, 1},     {ihl::RewriteKind::Other, 0xFFED, 5, 0, 16},
        {ihl::RewriteKind::Other, 0xFFE0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so no row counts as a repeat of an earlier one.
        bool seen[6] = {};
        EXPECT_EQ(ihl::SegmentFlags(c.kind, c.marker, c.code, c.maker, seen), c.flags)
            << int(c.kind) << " " << std::hex << c.marker << " code " << c.code;
    }
}
