// The value of the basic authorization line ("Authorization: Basic <value>") that the network
// correction client sends a caster: the Base64 encoding (standard alphabet, "=" padding, no line
// breaks) of the user name, a colon and the password, taken byte for byte.
#pragma once

// Writes at most size - 1 characters of the encoding and a NUL behind them (nothing at all for
// a size of 0 or less); a longer encoding is cut, also inside a group of four. Reentrant, no
// allocation: the bytes are encoded as a stream without joining the two texts.
void EncodeBasicCredentials(const char* user, const char* password, char* output, int size);
