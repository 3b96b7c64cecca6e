#pragma once
// The audio layer in one include.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/CaptureSource.h"
#include "engine/audio/Microphone.h"
#include "engine/audio/PitchDetector.h"
#include "engine/audio/Singer.h"
#include "engine/audio/Spectrum.h"
#include "engine/audio/WavFile.h"
