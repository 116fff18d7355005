#include "presets/UserPresetFile.h"

#include "io/BoundedFileReader.h"
#include "io/SystemFile.h"
#include "presets/UserPresetFileLock.h"

#include <cstring>

namespace
{
// When other instances keep writing the file between this one's read and its write (possible
// only while a holder of the lock never lets go), the change is made to what the file holds at
// most this often.
constexpr int kMaxAttempts = 4;

// A preset file that is a link to a link to... is followed this far, then taken as it is.
constexpr int kMaxLinkHops = 40;

// The largest user preset file read. A larger one (some 35,000 presets) is not one the plug-in
// wrote: it holds no preset list, and is moved aside whole before the next save.
constexpr juce::int64 kMaxFileBytes = 64 * 1024 * 1024;

// New files are written under the preset file's name followed by this and 16 hex digits.
const juce::String kNewFileInfix { ".saving-" };

// The file a preset file that is a symbolic link points to, through any chain of links. The
// presets are written there, so the link stays a link.
juce::File linkTarget (juce::File file)
{
    for (int hop = 0; hop < kMaxLinkHops && file.isSymbolicLink(); ++hop)
        file = file.getLinkedTarget();
    return file;
}

// The whole file, or nothing when there is no file or it cannot be read: a FIFO, a device or a
// socket in its place is never waited on or read, and an error reads as nothing. A file too
// large to be a preset list reads as no bytes at all. Every read of the user preset file goes
// through here.
std::optional<juce::MemoryBlock> readWhole (const juce::File& file)
{
    juce::MemoryBlock content;
    switch (BoundedFileReader::read (file, static_cast<size_t> (kMaxFileBytes), content))
    {
        case BoundedFileReader::Outcome::read: return content;
        case BoundedFileReader::Outcome::tooLarge: return juce::MemoryBlock();
        case BoundedFileReader::Outcome::missing:
        case BoundedFileReader::Outcome::unreadable: break;
    }
    return std::nullopt;
}

// A new file of the preset file that a killed process left behind: <name>.saving-<16 hex digits>.
// Files of any other name are the user's, old versions' temporary files included.
bool isLeftoverOf (const juce::File& presetFile, const juce::File& candidate)
{
    const auto name = candidate.getFileName();
    const auto ours = presetFile.getFileName() + kNewFileInfix;
    const auto digits = name.substring (ours.length());
    return name.startsWith (ours) && digits.length() == 16 && digits.containsOnly ("0123456789abcdef");
}

// Under the file lock no other writer holding it is at work; a writer that went ahead without it
// marks its new file as in use until it is in place, so every other such file is left over.
void removeLeftovers (const juce::File& presetFile)
{
    for (const auto& child : presetFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*"))
        if (! child.isSymbolicLink() && isLeftoverOf (presetFile, child))
            SystemFile::removeUnlessInUse (child);
}

// Whether two contents of the file are the same bytes (or both no file).
bool sameContent (const std::optional<juce::MemoryBlock>& a, const std::optional<juce::MemoryBlock>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return ! a.has_value() || (a->getSize() == b->getSize() && (a->isEmpty() || std::memcmp (a->getData(), b->getData(), a->getSize()) == 0));
}

struct NewFile
{
    SystemFile out;
    SystemError error;
    bool made = false;
};

// Writes `content` to a file that must not exist yet, checked, flushed to the disk and closed,
// and keeps it marked as in use; gives it the permissions and owner of `model` when there is one.
// Nothing is left behind when it fails.
NewFile writeNewFile (const juce::File& file, const juce::File* model, const juce::MemoryBlock& content)
{
    NewFile result;
    result.out = SystemFile::createNew (file, model != nullptr, result.error);
    if (result.error)
        return result;

    result.made = true;
    result.out.markInUse();
    if (model != nullptr)
        result.error = result.out.takeOwnerAndPermissionsOf (*model);
    if (! result.error)
        result.error = result.out.writeAllAt (0, content.getData(), content.getSize());
    if (! result.error)
        result.error = result.out.flushToDisk();
    if (! result.error)
        result.error = result.out.close();

    if (result.error)
    {
        result.out.close();
        SystemFile::remove (file);
    }
    return result;
}

// Makes the folder and any folder above it that is missing. Another instance making the same
// folders at the same moment is no failure.
juce::Result makeFolder (const juce::File& folder)
{
    auto made = juce::Result::ok();
    for (int attempt = 0; attempt < 3 && ! folder.isDirectory(); ++attempt)
        made = folder.createDirectory();
    return folder.isDirectory() ? juce::Result::ok() : made;
}

juce::File backupOf (const juce::File& file)
{
    const auto copy = file.getSiblingFile (file.getFileName() + ".bak");
    return copy.exists() ? copy.getNonexistentSibling (false) : copy;
}

// A file that holds something other than a preset list keeps it in a copy beside it.
juce::String keepCopyAside (const juce::File& file, const juce::MemoryBlock& content)
{
    const auto copy = backupOf (file);

    const auto written = writeNewFile (copy, &file, content);
    if (! written.error)
        return {};
    return "what it held could not be copied aside (" + written.error.reason() + ")";
}

// A file too large to have been read is moved aside whole, under the name a copy would have.
juce::String moveAside (const juce::File& file)
{
    if (const auto moved = SystemFile::replace (file, backupOf (file)))
        return "what it held could not be moved aside (" + moved.reason() + ")";
    return {};
}

juce::String randomHexDigits()
{
    return juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()).paddedLeft ('0', 16);
}

// Whether a read must keep out of commit moments. On Linux and macOS a file that every writer
// replaces by a rename is whole at any moment (a reader's open file keeps what it held), so a
// read takes no lock and never waits for a writer stopped inside its commit; only a file
// rewritten in place (its folder takes no new files) can be seen half-written. On Windows a
// rename fails while a reader has the file open, so reads keep out of commits there.
bool readKeepsOutOfCommits (const juce::File& file)
{
   #if JUCE_WINDOWS
    juce::ignoreUnused (file);
    return true;
   #else
    return ! SystemFile::mayWrite (file.getParentDirectory());
   #endif
}

// Holds the commit lock while it lives, when it could be taken.
struct CommitScope
{
    // `already`: the caller holds the commit lock, and keeps it.
    explicit CommitScope (UserPresetFileLock& l, bool already = false)
        : lock (l), owned (! already), whyNot (owned ? lock.beginCommit() : juce::String())
    {
    }
    ~CommitScope()
    {
        if (owned)
            lock.endCommit();
    }

    UserPresetFileLock& lock;
    const bool owned;
    const juce::String whyNot;
};
} // namespace

UserPresetFile::UserPresetFile (const juce::File& where) : location (where) {}

UserPresetFile::Snapshot UserPresetFile::read()
{
    const auto file = linkTarget (location);

    // Where it matters, read in a commit moment, never while a new file is put in its place.
    // Whoever waited out a commit that never ends reads all the same: a file replaced whole is
    // whole at any moment. A folder that does not exist holds no file and no lock.
    std::optional<UserPresetFileLock> lock;
    std::optional<CommitScope> commit;
    if (file.getParentDirectory().isDirectory() && readKeepsOutOfCommits (file))
        commit.emplace (lock.emplace (file, UserPresetFileLock::Purpose::reading));

    Snapshot snapshot;
    snapshot.content = readWhole (file);
    const auto fingerprint = fingerprintOf (snapshot.content);
    snapshot.changed = fingerprint != lastSeen;
    lastSeen = fingerprint;
    return snapshot;
}

juce::Result UserPresetFile::rewrite (const Rewriter& rewriter)
{
    const auto file = linkTarget (location);
    juce::String whyNot;

    std::optional<UserPresetFileLock> lock;
    if (const auto made = makeFolder (location.getParentDirectory()); made.failed())
        whyNot = "its folder could not be made (" + SystemError::inSentence (made.getErrorMessage()) + ")";
    else if (! file.getParentDirectory().isDirectory())
        whyNot = "the folder it goes in does not exist";
    else
        whyNot = lock.emplace (file, UserPresetFileLock::Purpose::changing).problem();

    // Once a change that went ahead without the file lock found that others wrote meanwhile,
    // they are at work: it then makes its whole change in one commit moment, so that it does not
    // lose to them again and again.
    auto wholeChangeInCommit = false;

    for (int attempt = 0; attempt < kMaxAttempts; ++attempt)
    {
        std::optional<CommitScope> wholeChange;
        if (wholeChangeInCommit && whyNot.isEmpty())
            whyNot = wholeChange.emplace (*lock).whyNot;
        const auto inCommit = wholeChange.has_value();

        // Where it matters the file is read in a commit moment; the rewriter sees it even when
        // that could not be taken, and the change then fails.
        std::optional<juce::MemoryBlock> current;
        {
            std::optional<CommitScope> commit;
            if (whyNot.isEmpty() && (inCommit || readKeepsOutOfCommits (file)))
                whyNot = commit.emplace (*lock, inCommit).whyNot;
            current = readWhole (file);
        }
        const auto rewrite = rewriter (current);
        lastSeen = fingerprintOf (current);

        if (rewrite.refusal.isNotEmpty())
            return juce::Result::fail ("Could not write " + file.getFullPathName() + ": " + rewrite.refusal + ".");

        if (! rewrite.content.has_value())
            return juce::Result::ok();

        if (whyNot.isEmpty() && ! current.has_value() && file.exists())
            whyNot = BoundedFileReader::isSpecialFile (file) ? "it is not a regular file" : "it cannot be read";
        if (whyNot.isNotEmpty())
            break;

        const auto written = write (file, *lock, current, rewrite, inCommit, whyNot);
        if (written == Written::done)
        {
            lastSeen = fingerprintOf (rewrite.content);
            return juce::Result::ok();
        }
        if (written == Written::failed)
            break;

        // Another instance wrote meanwhile: the holder of the file lock that was waited out may
        // have let go since.
        lock->takeFileIfFree();
        wholeChangeInCommit = ! lock->holdsFile();
    }

    if (whyNot.isEmpty())
        whyNot = "other instances kept changing it";
    return juce::Result::fail ("Could not write " + file.getFullPathName() + ": " + whyNot + ".");
}

UserPresetFile::Written UserPresetFile::write (const juce::File& file, UserPresetFileLock& lock,
                                               const std::optional<juce::MemoryBlock>& current, const Rewrite& rewrite,
                                               bool inCommit, juce::String& whyNot)
{
    if (current.has_value() && ! SystemFile::mayWrite (file))
    {
        whyNot = "the file is read-only";
        return Written::failed;
    }

    if (lock.holdsFile())
        removeLeftovers (file);

    // A file too large to read was read as no bytes, and is moved aside whole in the commit.
    const auto moveOldAside = rewrite.keepOldCopy && current.has_value() && file.getSize() > kMaxFileBytes;
    if (rewrite.keepOldCopy && current.has_value() && ! moveOldAside)
    {
        whyNot = keepCopyAside (file, *current);
        if (whyNot.isNotEmpty())
            return Written::failed;
    }

    if (SystemFile::mayWrite (file.getParentDirectory()))
        return replaceWhole (file, lock, current, *rewrite.content, moveOldAside, inCommit, whyNot);
    if (current.has_value() && ! moveOldAside)
        return rewriteInPlace (file, lock, *current, *rewrite.content, inCommit, whyNot);

    whyNot = "the folder it is in is read-only";
    return Written::failed;
}

UserPresetFile::Written UserPresetFile::replaceWhole (const juce::File& file, UserPresetFileLock& lock,
                                                      const std::optional<juce::MemoryBlock>& current,
                                                      const juce::MemoryBlock& content, bool moveOldAside, bool inCommit,
                                                      juce::String& whyNot)
{
    // Written, flushed and closed before the commit moment, which then only checks and replaces.
    const auto newFile = file.getSiblingFile (file.getFileName() + kNewFileInfix + randomHexDigits());
    auto written = writeNewFile (newFile, current.has_value() && ! moveOldAside ? &file : nullptr, content);

    // A folder that takes no new files (never a full disk): the file is rewritten where it is.
    if (! written.made && written.error.refusesNewFiles() && current.has_value() && ! moveOldAside)
        return rewriteInPlace (file, lock, *current, content, inCommit, whyNot);

    if (written.error)
    {
        whyNot = written.error.reason();
        return Written::failed;
    }

    auto result = Written::failed;
    {
        const CommitScope commit (lock, inCommit);
        whyNot = commit.whyNot;

        if (whyNot.isNotEmpty())
            result = Written::failed;
        else if (! sameContent (readWhole (file), current))
            result = Written::changedMeanwhile;
        else if (moveOldAside && (whyNot = moveAside (file)).isNotEmpty())
            result = Written::failed;
        else
            result = putInPlace (newFile, file, whyNot);
    }

    if (result == Written::done)
        SystemFile::flushFolder (file.getParentDirectory());
    else
        SystemFile::remove (newFile);
    return result;
}

UserPresetFile::Written UserPresetFile::putInPlace (const juce::File& newFile, const juce::File& file, juce::String& whyNot)
{
    const auto replaced = SystemFile::replace (newFile, file);
    if (! replaced)
        return Written::done;

    // A holder of the file lock may have taken the new file for a leftover (on Windows, where
    // nothing marks a closed file as in use).
    if (replaced.isMissing())
        return Written::changedMeanwhile;

    whyNot = replaced.reason();
    return Written::failed;
}

UserPresetFile::Written UserPresetFile::rewriteInPlace (const juce::File& file, UserPresetFileLock& lock,
                                                        const juce::MemoryBlock& current, const juce::MemoryBlock& content,
                                                        bool inCommit, juce::String& whyNot)
{
    const CommitScope commit (lock, inCommit);
    whyNot = commit.whyNot;
    if (whyNot.isNotEmpty())
        return Written::failed;
    if (! sameContent (readWhole (file), current))
        return Written::changedMeanwhile;

    SystemError error;
    auto out = SystemFile::openForWriting (file, error);
    if (error)
    {
        whyNot = error.reason();
        return Written::failed;
    }

    const auto oldSize = static_cast<juce::int64> (current.getSize());
    const auto newSize = static_cast<juce::int64> (content.getSize());

    // Room for the longer content is made before anything is overwritten, so a full disk
    // changes nothing.
    if (newSize > oldSize)
    {
        error = out.reserve (newSize);
        if (error)
            out.setSize (oldSize);
    }

    if (! error)
    {
        error = out.writeAllAt (0, content.getData(), content.getSize());
        if (! error)
            error = out.setSize (newSize);
        if (! error)
            error = out.flushToDisk();

        // Failed half-way: what the file held goes back.
        if (error)
        {
            out.writeAllAt (0, current.getData(), current.getSize());
            out.setSize (oldSize);
            out.flushToDisk();
        }
    }

    if (const auto closed = out.close(); ! error)
        error = closed;

    // Whatever the system said, the file is what it now holds.
    if (! error || fingerprintOf (readWhole (file)) == fingerprintOf (content))
        return Written::done;

    whyNot = error.reason();
    return Written::failed;
}

juce::String UserPresetFile::fingerprintOf (const std::optional<juce::MemoryBlock>& content)
{
    if (! content.has_value())
        return {};

    juce::uint64 hash = 14695981039346656037ull;
    for (size_t i = 0; i < content->getSize(); ++i)
    {
        hash ^= static_cast<juce::uint8> (content->begin()[i]);
        hash *= 1099511628211ull;
    }
    return juce::String (static_cast<juce::int64> (content->getSize())) + ":" + juce::String::toHexString (static_cast<juce::int64> (hash));
}
