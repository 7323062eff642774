#pragma once

// libsodium, made ready once for the whole program. Every user of libsodium calls this first.
//
// Random numbers come from libsodium's own user-space generator (ChaCha20, keyed from the
// kernel's getrandom, keyed afresh after a fork) rather than its default, which asks the kernel
// for every single number and makes the password generator some thirty times slower.
// False when libsodium could not start; nothing of it may be used then.
bool SodiumReady();
