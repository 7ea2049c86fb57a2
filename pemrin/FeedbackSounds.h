// The control library's short confirmation and rejection sounds: WAVE resources of this
// library, played asynchronously; a new sound stops the one still playing. A missing resource
// or sound device is not reported.
#pragma once

// Plays the WAVE resource `name` of this library.
void _play_sound_resource(const wchar_t* name);
void _successbeep();  // "SUCCESS"
void _successbeep2(); // "SUCCESS2"
void _failurebeep();  // "FAILURE"
void _dingdong();     // "DOORBELL"
