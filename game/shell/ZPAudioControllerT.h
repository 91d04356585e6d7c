// The keyed sound controller: every sound the game names by key ("Group:name") is played through
// one object of this class (Common::sound), over the sound table.
//
// A key names a row of the table; the row lists one or more files (joined by ":"), how one of
// them is picked, an optional delayed start, an optional timed stop and the keys that keep it from
// starting while they sound. The controller hands the picked file to the framework's effect layer
// (XKUtils section 7) and adds what that layer lacks: delays and timed stops (counted down by a
// 0.1 s tick), blockers, and picks that do not repeat the previous file.
//
// One play record (ConParam) per key that was preloaded or played since the last unloadAll; the
// records, the registered files and the pick counters last one scene (the loading screen unloads
// them). Scenes reach `conParams` directly to halt, resume or finish every record.
//
// Halted records: while a scene has its keyed sounds paused it sets `halted` on every record; a
// halted record's delay and timed countdowns stand still, so a pending start does not begin and a
// timed window does not close while the pause lasts. stop, stopAll and a new play of the key clear
// the flag.
//
// Engine thread only; no locks. Nothing is thrown: an unknown or blocked key answers -1.
#pragma once

#include "engine/base/RefCounted.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// The play record of one sound key.
struct ConParam {
    enum State {
        Idle = 0,    // created by a preload, nothing started yet
        Delayed = 1, // a play waits for delayLeft to run out
        Timed = 2,   // started; stopped when durationLeft runs out
        Settled = 3, // started or stopped, nothing pending
    };

    int effectId = -1;              // audio id of the last start of this key's sound
    float durationLeft = 0.0f;      // seconds still to play before the timed stop (state Timed)
    float delayLeft = 0.0f;         // seconds still to wait before the delayed start (state Delayed)
    std::string effectKey = "none"; // base name of the last picked file: its effect-layer name
    bool loop = true;
    int state = Idle;
    float volume = 1.0f;
    bool halted = false; // countdowns stand still while set
};

template <class Table> class ZPAudioControllerT : public eng::RefCounted {
  public:
    ZPAudioControllerT() = default;
    ~ZPAudioControllerT() override;

    // Plays the key with its row's duration, delay, loop flag and volume; -1 for a key that is
    // not in the table.
    int play(const std::string& key);
    // Plays the key with these values (row null: the key's own row). Answers the audio id of the
    // start; for a delayed play the id of the key's previous start (-1 if none); -1 when blocked,
    // unknown or when the effect layer fails.
    int play(const std::string& key, float duration, float delay, bool loop, Table* row, float volume);

    // True while the key's timed window is open, else while its last started sound plays.
    bool isPlaying(const std::string& key);
    // Stops the key's last started sound and drops its pending start or stop.
    void stop(const std::string& key);
    // Settles every record and stops every sound but the background music.
    void stopAll();
    // stopAll, then forgets every record, registered file and pick counter.
    void unloadAll();
    // Creates the key's record and registers the files of its row (each file once per scene).
    void preloadOne(const std::string& key);
    // One file of the row (null: the key's row), picked by the row's playMode; "" for an unknown key.
    std::string getSoundFilePath(const std::string& key, Table* row);
    // The key's row as looping background music; volume -1 means the row's volume.
    void playBackgroundMusic(const std::string& key, float volume);

    // Appends the pieces of text between separators to out (empty pieces too; out is not cleared).
    static void split(const std::string& text, const std::string& separator, std::vector<std::string>& out);
    // The key's record, created with the initial values when absent.
    ConParam* getFreeConParam(const std::string& key);
    // Counts down delays and timed windows; run by the scheduler every 0.1 s.
    void tick(float dt);

    std::map<std::string, ConParam> conParams;
    std::set<std::string> loadedFiles;
    std::map<std::string, int> pickCounters;
    bool tickScheduled = false;

  private:
    void ensureTick();
    int startSound(ConParam& record);
};
