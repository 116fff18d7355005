#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

// The user preset file as bytes on the disk: where it is, reading it, and replacing it whole
// under the lock that every plug-in instance takes (UserPresetFileLock). A change either lands
// whole or changes nothing, and says which:
// - the new content goes to a new file beside the old one (<name>.saving-<16 hex digits>), every
//   write checked, flushed to the disk and closed, then moved over the old file in one step;
// - right before that step, in the short commit moment, the file must still be what was read;
//   when another instance wrote it meanwhile (possible only once one of them waited out a holder
//   that never let go), it is read again and the change is made to what it holds now;
// - a symbolic link is followed and its target written, so the link stays a link; the new file
//   gets the old one's permissions and, where the account may give them, its owner;
// - a file that holds something that cannot be read as presets is first copied beside itself
//   (<name>.bak, or a numbered name when that exists);
// - a file or folder that nobody may write is left alone, by an administrator's host too; a
//   writable file in a folder that takes no new files is rewritten where it is, and should that
//   fail, what it held goes back;
// - new files left behind by a process that was killed while saving are removed at the next save
//   (a writer that is alive marks its own as in use); files of any other name are left alone;
// - one read or one change waits UserPresetFileLock::kPatienceMs at most in all.
//
// Remembers what the file held when this instance last read or wrote it, so that it can tell
// when another instance has changed it.
class UserPresetFile
{
public:
    // `location` is where the user's preset file is (it may be a link).
    explicit UserPresetFile (const juce::File& location);

    struct Snapshot
    {
        std::optional<juce::MemoryBlock> content; // nothing: there is no file, or it cannot be read
        bool changed = false;                     // since this instance last read or wrote it
    };

    // The file as it is now, read under the lock.
    Snapshot read();

    // What a change makes of the file's current content.
    struct Rewrite
    {
        std::optional<juce::MemoryBlock> content; // nothing: the file already holds what it should
        bool keepOldCopy = false;                 // the current content is not a preset list: copy it aside first
        juce::String refusal {};                  // not empty: nothing is written, for this reason
    };

    // Given the current content (nothing: no file, or it cannot be read), what to write instead.
    // It is called again with the newer content when another instance wrote the file meanwhile,
    // and at least once even when the file cannot be written, so the caller always sees the file.
    using Rewriter = std::function<Rewrite (const std::optional<juce::MemoryBlock>& current)>;

    // Changes the file under the lock. Succeeds when the file holds what the last call of
    // `rewriter` made; fails with one short sentence naming the file and the reason ("Could not
    // write <path>: the disk is full.") when it was left as it was, and so when the rewriter
    // refused the change (the reason it gave).
    juce::Result rewrite (const Rewriter& rewriter);

    // Tells one content of the file from another: its size and a 64-bit FNV-1a hash of its
    // bytes. Empty when there is no content.
    static juce::String fingerprintOf (const std::optional<juce::MemoryBlock>& content);

private:
    enum class Written
    {
        done,
        changedMeanwhile,
        failed
    };

    // `inCommit`: the caller holds the commit lock already.
    Written write (const juce::File& file, class UserPresetFileLock& lock, const std::optional<juce::MemoryBlock>& current,
                   const Rewrite& rewrite, bool inCommit, juce::String& whyNot);
    // `moveOldAside`: the file is too large to have been read, and is moved aside whole first.
    Written replaceWhole (const juce::File& file, UserPresetFileLock& lock, const std::optional<juce::MemoryBlock>& current,
                          const juce::MemoryBlock& content, bool moveOldAside, bool inCommit, juce::String& whyNot);
    static Written putInPlace (const juce::File& newFile, const juce::File& file, juce::String& whyNot);
    Written rewriteInPlace (const juce::File& file, UserPresetFileLock& lock, const juce::MemoryBlock& current,
                            const juce::MemoryBlock& content, bool inCommit, juce::String& whyNot);

    juce::File location;
    juce::String lastSeen; // the fingerprint of what this instance last read or wrote

    JUCE_DECLARE_NON_COPYABLE (UserPresetFile)
};
