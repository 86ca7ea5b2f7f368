// The XMP packet this library writes to carry a rating, and the in-place change of the rating
// in such a packet, which keeps the packet's size so that a file can be rewritten in place.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace ihl {

// The rating rounded half away from zero, as decimal text.
std::string RatingText(double rating);

// A packet of exactly `size` bytes; 96 when the size cannot hold the rating, 98 without a buffer.
int32_t WriteRatingPacket(double rating, uint32_t size, uint8_t* buffer);
std::vector<uint8_t> RatingPacket(double rating, uint32_t size);

// Replaces the rating of a packet in this library's own form, keeping its size; 7 for any other
// packet or when its padding cannot absorb a longer text.
int32_t ReplacePacketRating(uint8_t* packet, uint32_t size, double rating);

// The packet sizes by image kind for a packet that a file gets added; 0 for kinds without one.
uint32_t RatingPacketSize(uint8_t kind);

}  // namespace ihl
