// Debug hooks: the engine hands them a message at points of failure; they print nothing.
#pragma once

template <class... Args> inline void TRACE(Args&&...) {}
template <class... Args> inline void TRACE1(Args&&...) {}
template <class... Args> inline void TRACE2(Args&&...) {}
template <class... Args> inline void TRACE3(Args&&...) {}
inline void TRAP() {}
