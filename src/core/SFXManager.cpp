#include "core/SFXManager.h"

// Placeholder bodies until this room is built.

WYR_NO_METHODS(SFXManager)
void SFXManager::PlaySoundEffect(const std::string&) {}
void SFXManager::StopSoundEffect(const std::string&) {}
void SFXManager::PlayHapticEffect(int) {}

WYR_METHODS(AudioSourceScript, WYR_M(init))
void AudioSourceScript::init() {}
void AudioSourceScript::update() {}

WYR_NO_METHODS(bgMusic)
void bgMusic::start() {}
