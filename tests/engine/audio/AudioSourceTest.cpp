/*
 * Drives audio sources on scene nodes and checks whether each source says it is playing and what
 * it leaves in the static call record. That record and the listener settings are shared by the
 * whole process, so the fixture resets the runtime before and after each test. Flattening the
 * record to "action:clip" strings lets one comparison cover both order and content.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

class AudioSourceTest : public ::testing::Test {
  protected:
    void SetUp() override { Runtime::Reset(); }
    void TearDown() override { Runtime::Reset(); }

    static std::vector<std::string> Actions() {
        std::vector<std::string> out;
        for (const AudioCall& call : AudioSource::Record()) {
            out.push_back(call.action + ":" + call.clip);
        }
        return out;
    }
};

TEST_F(AudioSourceTest, PlaybackStateAndRecord) {
    Node* node = Node::Create("Jukebox");
    auto* source = node->AddComponent<AudioSource>();
    source->SetClip("theme");
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    source->PlayOneShot("coin", 0.5f);
    source->SetVolume(0.5f);
    source->PlayOneShot("coin", 0.5f);
    // Deactivating the node stops the source without adding a record entry, so the list below ends
    // with the second one-shot.
    node->SetActive(false);
    EXPECT_FALSE(source->isPlaying()) << "disabling stops";
    EXPECT_EQ(Actions(), (std::vector<std::string>{"Play:theme", "Pause:theme", "UnPause:theme",
                                                   "PlayOneShot:coin", "PlayOneShot:coin"}));
    // The recorded volume is the source volume times the one-shot scale: 1 * 0.5 = 0.5 before
    // SetVolume, then 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(AudioSource::Record()[3].volume, 0.5f);
    EXPECT_FLOAT_EQ(AudioSource::Record()[4].volume, 0.25f);
}

TEST_F(AudioSourceTest, PlayOnAwakeAndRefusals) {
    ScopedLogCapture log;
    Node* node = Node::Create("Ambience");
    node->SetActive(false);
    auto* source = node->AddComponent<AudioSource>();
    source->SetClip("wind");
    source->Play();
    EXPECT_FALSE(source->isPlaying()) << "not while inactive";
    node->SetActive(true);
    EXPECT_TRUE(source->isPlaying()) << "playOnAwake plays on enable";
    source->SetClip("");
    source->Stop();
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    // One warning is for Play on the inactive node, the other for Play without a clip; neither
    // attempt reaches the record.
    EXPECT_EQ(log->Messages(LogLevel::Warning).size(), 2u);
    EXPECT_EQ(Actions(), (std::vector<std::string>{"Play:wind", "Stop:"}));
}

TEST_F(AudioSourceTest, ResetClearsRecordAndListener) {
    AudioListener::SetVolume(2.0f);
    // The listener volume is capped at 1, so 2 reads back as 1.
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
    AudioListener::SetVolume(0.3f);
    AudioListener::SetPause(true);
    Node::Create("A")->AddComponent<AudioSource>()->PlayOneShot("x");
    Runtime::Reset();
    EXPECT_TRUE(AudioSource::Record().empty());
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_FALSE(AudioListener::pause());
}

}  // namespace
}  // namespace engine
