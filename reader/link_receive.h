#pragma once
// The receive routines on which every exchange with the module rests: emptying the link,
// collecting an answer that ends with the prompt, and taking an answer of known length.

#include "platform/win_types.h"

// A prompt answer longer than this fails, even when its last byte is the prompt.
constexpr lk::DWORD kMaxPromptAnswer = 2990;
// Empty queue polls, 1 ms apart, after which ReceiveUntilPrompt gives up waiting for a byte.
constexpr lk::DWORD kPromptPollLimit = 250;

// Takes everything waiting off the link, then fills g_rxBuffer with kRxFillByte.
void DrainReader();
// Collects an answer ending with the prompt '>' into g_rxBuffer, one read per byte. Returns its
// length, or 0 when no complete answer came (the link is then drained).
lk::DWORD ReceiveUntilPrompt();
// Takes an answer of known length off the link, polling at most `tries` times, 1 ms apart, for
// `expected` bytes; reads what came, up to `expected`, into g_rxBuffer. Bytes beyond stay queued.
void ReceiveCount(lk::DWORD expected, lk::DWORD tries);
// Reads and drops `count` waiting bytes, using g_rxBuffer as scratch, never more than it holds at
// a time.
void DiscardBytes(lk::DWORD count);
