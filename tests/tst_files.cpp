#include "config/config_model.h"
#include "config/qcf_file.h"
#include "ctl_process.h"
#include "file_faults.h"
#include "files/safe_file.h"
#include "link/port_map.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace trv;
using namespace trv::files;
using test::fileBytes;
using test::folderEntries;

// The text trv572ctl shows.
QString english(const Failure &failure) {
    return failure.text(Language::English);
}

namespace {

void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray defaultsFile() {
    ConfigModel model;
    model.Stand_Value();
    return SaveConfigVal1(model).value_or(QByteArray());
}

// trv572ctl with args; its files may not grow beyond fileLimit bytes when one is given.
test::CtlRun runCtlLimited(const QStringList &args, rlim_t fileLimit = 0) {
    QProcess p;
    p.setProcessEnvironment(test::isolatedPorts());
    if (fileLimit > 0)
        p.setChildProcessModifier([fileLimit] { test::limitFileSize(fileLimit); });
    p.start(TRV572CTL_PATH, args);
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {true, p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// A line of appender station of number n, of a length that differs from line to line, so
// two lines mixed or cut show.
QByteArray stationLine(int station, int n) {
    const QByteArray head =
        "station " + QByteArray::number(station) + " line " + QByteArray::number(n) + " ";
    return head + QByteArray((n * 397) % 6000, char('a' + station)) + '\n';
}

int modeOf(const QString &path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

class TestFiles : public QObject {
    Q_OBJECT

private slots:
    void readsOnlyRegularFilesWithinTheLimit_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("why"); // part of the reason, for a refusal
        QTest::newRow("small file") << "file 100" << int(ReadStatus::Read) << "";
        QTest::newRow("exactly the limit") << "file 1025" << int(ReadStatus::Read) << "";
        QTest::newRow("one byte over")
            << "file 1026" << int(ReadStatus::Failed) << "larger than 1025";
        QTest::newRow("empty file") << "file 0" << int(ReadStatus::Read) << "";
        QTest::newRow("missing") << "missing" << int(ReadStatus::Missing) << "";
        QTest::newRow("below a file") << "below a file" << int(ReadStatus::Missing) << "";
        QTest::newRow("folder") << "folder" << int(ReadStatus::Failed) << "not a regular file";
        QTest::newRow("FIFO") << "fifo" << int(ReadStatus::Failed) << "not a regular file";
        QTest::newRow("link to a FIFO")
            << "link to fifo" << int(ReadStatus::Failed) << "not a regular file";
        QTest::newRow("link to a file") << "link to file" << int(ReadStatus::Read) << "";
        QTest::newRow("/dev/zero")
            << "/dev/zero" << int(ReadStatus::Failed) << "not a regular file";
        QTest::newRow("/dev/null")
            << "/dev/null" << int(ReadStatus::Failed) << "not a regular file";
        QTest::newRow("sparse 8 GiB") << "sparse" << int(ReadStatus::Failed) << "larger than 1025";
    }
    void readsOnlyRegularFilesWithinTheLimit() {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QString, why);
        QTemporaryDir dir;
        QString path = dir.filePath("x.Qcf");
        QByteArray expected;
        if (kind.startsWith("file ")) {
            expected = QByteArray(kind.mid(5).toInt(), 'a');
            writeBytes(path, expected);
        } else if (kind == "below a file") {
            writeBytes(dir.filePath("plain"), "x");
            path = dir.filePath("plain/x.Qcf");
        } else if (kind == "folder") {
            QVERIFY(QDir(dir.path()).mkdir("x.Qcf"));
        } else if (kind == "fifo" || kind == "link to fifo") {
            QVERIFY(test::makeFifo(dir.filePath("fifo")));
            QVERIFY(QFile::link(dir.filePath("fifo"), path));
        } else if (kind == "link to file") {
            expected = "TRV572";
            writeBytes(dir.filePath("real"), expected);
            QVERIFY(QFile::link(dir.filePath("real"), path));
        } else if (kind.startsWith('/')) {
            path = kind;
        } else if (kind == "sparse") {
            QVERIFY(test::makeSparseFile(path, 8LL << 30));
        }
        test::FifoGuard guard(dir.filePath("fifo"));
        QByteArray content("stale");
        Failure error;
        QCOMPARE(int(readRegularFile(path, QcfLength, &content, &error)), status);
        QVERIFY(!guard.fired());
        // A refused file yields nothing, not its first bytes.
        QCOMPARE(content, status == int(ReadStatus::Read) ? expected : QByteArray());
        if (!why.isEmpty())
            QVERIFY2(english(error).contains(why), qPrintable(english(error)));
    }

    void writeReplacesAndKeepsWhatTheFileWas() {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.Qcf");
        Failure error;
        // New: created with the usual permissions.
        QVERIFY2(writeFileSafely(path, "first", &error), qPrintable(english(error)));
        QCOMPARE(fileBytes(path), QByteArray("first"));
        // Replaced: its own permissions kept.
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY2(writeFileSafely(path, "second, longer", &error), qPrintable(english(error)));
        QCOMPARE(fileBytes(path), QByteArray("second, longer"));
        const QFile::Permissions unixBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(path) & unixBits,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        // Through a link: the link stays, its target changes.
        const QString link = dir.filePath("link.Qcf");
        QVERIFY(QFile::link(path, link));
        QVERIFY2(writeFileSafely(link, "third", &error), qPrintable(english(error)));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(fileBytes(path), QByteArray("third"));
        QCOMPARE(folderEntries(dir.path()), QStringList({"a.Qcf", "link.Qcf"}));
    }

    void writeRefusesWhatIsNoRegularFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("missing folder") << "missing folder";
        QTest::newRow("below a file") << "below a file";
    }
    void writeRefusesWhatIsNoRegularFile() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path = dir.filePath("x");
        if (kind == "folder")
            QVERIFY(QDir(dir.path()).mkdir("x"));
        else if (kind == "fifo")
            QVERIFY(test::makeFifo(path));
        else if (kind == "missing folder")
            path = dir.filePath("no/such/x");
        else {
            writeBytes(dir.filePath("plain"), "p");
            path = dir.filePath("plain/x");
        }
        const QStringList before = folderEntries(dir.path());
        test::FifoGuard guard(path);
        Failure error;
        QVERIFY(!writeFileSafely(path, "data", &error));
        QVERIFY(!guard.fired());
        QVERIFY(!english(error).isEmpty());
        QCOMPARE(folderEntries(dir.path()), before);
        QCOMPARE(QFileInfo(path).isDir(), kind == "folder");
    }

    // A write that fails half-way (here: the file size limit, as on a full disk) is reported
    // and leaves the old file byte for byte, with no temporary file behind.
    void fullDiskKeepsTheOldFile_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("oldSize"); // -1: no old file
        QTest::newRow("atomic, replacing") << "atomic" << 300;
        QTest::newRow("atomic, new file") << "atomic" << -1;
        QTest::newRow("in place, growing") << "in place" << 300;
    }
    void fullDiskKeepsTheOldFile() {
        QFETCH(QString, way);
        QFETCH(int, oldSize);
        QTemporaryDir dir;
        const QString path = dir.filePath("pw.dat");
        QByteArray old;
        for (int i = 0; i < oldSize; ++i)
            old += char('A' + i % 26);
        if (oldSize >= 0)
            writeBytes(path, old);
        const QStringList before = folderEntries(dir.path());
        const QByteArray content(5000, 'n');
        const int code = test::runWithFileSizeLimit(1000, [&] {
            Failure error;
            const bool ok = way == "atomic" ? writeFileSafely(path, content, &error)
                                            : rewriteInPlace(path, content, &error);
            // The reason must be the system's, not an empty string.
            return ok || english(error).isEmpty();
        });
        QCOMPARE(code, 1);
        QCOMPARE(folderEntries(dir.path()), before);
        if (oldSize >= 0)
            QCOMPARE(fileBytes(path), old);
        // Without the limit the same write goes through.
        Failure error;
        QVERIFY2(way == "atomic" ? writeFileSafely(path, content, &error)
                                 : rewriteInPlace(path, content, &error),
                 qPrintable(english(error)));
        QCOMPARE(fileBytes(path), content);
    }

    void inPlaceRewriteShrinksAndGrows() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pw.dat");
        writeBytes(path, QByteArray(1400, 'o'));
        Failure error;
        QVERIFY2(rewriteInPlace(path, "short\r\n", &error), qPrintable(english(error)));
        QCOMPARE(fileBytes(path), QByteArray("short\r\n"));
        QVERIFY2(rewriteInPlace(path, QByteArray(3000, 'g'), &error), qPrintable(english(error)));
        QCOMPARE(fileBytes(path), QByteArray(3000, 'g'));
    }

    // Appenders in four processes at once: every line is there once and whole, as a
    // station wrote it; none is lost to another's append or mixed into it.
    void appendersInSeveralProcessesLoseNoLine() {
        QTemporaryDir dir;
        const QString path = dir.filePath("shared.jsonl");
        constexpr int Stations = 4, Lines = 150;
        const int succeeded = test::runConcurrently(Stations, [&](int station) {
            for (int n = 0; n < Lines; ++n)
                if (!appendToFile(path, stationLine(station, n), nullptr))
                    return false;
            return true;
        });
        QCOMPARE(succeeded, Stations);
        const QByteArray text = fileBytes(path);
        QVERIFY(text.endsWith('\n'));
        QList<QByteArray> lines = text.split('\n');
        lines.removeLast();
        QCOMPARE(lines.size(), Stations * Lines);
        QSet<QByteArray> seen;
        for (const QByteArray &line : lines) {
            const QList<QByteArray> words = line.split(' ');
            QCOMPARE(words.size(), 5);
            const QByteArray whole = stationLine(words[1].toInt(), words[3].toInt());
            QCOMPARE(line + '\n', whole);
            seen.insert(line);
        }
        QCOMPARE(seen.size(), Stations * Lines);
        QCOMPARE(folderEntries(dir.path()), QStringList{"shared.jsonl"});
    }

    // A record whose last line someone cut short keeps it a line of its own; a new record
    // is created with the usual permissions; appending nothing only creates the file.
    void appendStartsOnALineOfItsOwn() {
        QTemporaryDir dir;
        const QString path = dir.filePath("r.jsonl");
        Failure error;
        QVERIFY2(appendToFile(path, {}, &error), qPrintable(english(error)));
        QCOMPARE(fileBytes(path), QByteArray());
        const mode_t old = ::umask(022);
        const bool created = appendToFile(dir.filePath("new.jsonl"), "a\n", &error);
        ::umask(old);
        QVERIFY2(created, qPrintable(english(error)));
        QCOMPARE(modeOf(dir.filePath("new.jsonl")), 0644);
        writeBytes(path, "{\"cut\":");
        QVERIFY2(appendToFile(path, "{\"n\":1}\n", &error), qPrintable(english(error)));
        QVERIFY2(appendToFile(path, "{\"n\":2}\n", &error), qPrintable(english(error)));
        QCOMPARE(fileBytes(path), QByteArray("{\"cut\":\n{\"n\":1}\n{\"n\":2}\n"));
    }

    // An append that cannot be done says why and leaves the earlier lines byte for byte:
    // no part of the new line, nothing in place of the file.
    void appendFailureKeepsEarlierLines_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("folder") << "folder"
                                << "not a regular file";
        QTest::newRow("FIFO") << "fifo"
                              << "not a regular file";
        QTest::newRow("link to /dev/null") << "/dev/null"
                                           << "not a regular file";
        QTest::newRow("missing folder") << "missing folder" << qt_error_string(ENOENT);
        QTest::newRow("no permission") << "no permission" << qt_error_string(EACCES);
        // A file size limit fails a write as a full disk does, without root.
        QTest::newRow("size limit, line part fits") << "limit 100" << qt_error_string(EFBIG);
        QTest::newRow("size limit, no room") << "limit 0" << qt_error_string(EFBIG);
        QTest::newRow("full disk") << "full disk" << qt_error_string(ENOSPC);
    }
    void appendFailureKeepsEarlierLines() {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        QTemporaryDir dir;
        QString path = dir.filePath("r.jsonl");
        const QByteArray earlier = stationLine(0, 1) + stationLine(0, 2);
        // 1227 and 5577 bytes: on the small disk the line fits in part only, in the room
        // left on the record's last page.
        const QByteArray line = stationLine(1, 14);
        std::unique_ptr<test::SmallDisk> disk;
        if (kind == "folder") {
            QVERIFY(QDir(dir.path()).mkdir("r.jsonl"));
        } else if (kind == "fifo") {
            QVERIFY(test::makeFifo(path));
        } else if (kind.startsWith('/')) {
            QVERIFY(QFile::link(kind, path));
        } else if (kind == "missing folder") {
            path = dir.filePath("no/r.jsonl");
        } else if (kind == "full disk") {
            if (!test::isRoot())
                QSKIP("a small disk needs root to mount it");
            QVERIFY(QDir(dir.path()).mkdir("disk"));
            disk = std::make_unique<test::SmallDisk>(dir.filePath("disk"), 64 * 1024);
            if (!disk->ok())
                QSKIP("tmpfs cannot be mounted here");
            path = dir.filePath("disk/r.jsonl");
        }
        if (kind == "no permission" || kind.startsWith("limit") || kind == "full disk")
            writeBytes(path, earlier);
        if (kind == "full disk") {
            // The rest of the disk filled: the record's last page has room for part of
            // the line only.
            QFile filler(dir.filePath("disk/filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'f');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        const QStringList before = folderEntries(dir.path());
        test::FifoGuard guard(path);

        const auto tryAppend = [&] {
            Failure error;
            const bool ok = appendToFile(path, line, &error);
            // In a child, whose checks cannot fail this test: the reason is the exit code.
            return !ok && english(error) == why;
        };
        if (kind == "no permission") {
            if (test::isRoot()) {
                // Root may write any file: another user tries.
                QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                              QFile::ExeOwner | QFile::ReadOther |
                                                              QFile::ExeOther));
                QCOMPARE(test::runAsNobody(tryAppend), 0);
            } else {
                QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
                QVERIFY(tryAppend());
            }
        } else if (kind.startsWith("limit")) {
            const rlim_t room = kind.mid(6).toULongLong();
            QCOMPARE(test::runWithFileSizeLimit(earlier.size() + room, tryAppend), 0);
        } else {
            Failure error;
            QVERIFY(!appendToFile(path, line, &error));
            QCOMPARE(english(error), why);
        }
        QVERIFY(!guard.fired());
        QCOMPARE(folderEntries(dir.path()), before);
        if (kind == "no permission" || kind.startsWith("limit") || kind == "full disk")
            QCOMPARE(fileBytes(path), earlier);
        else
            QVERIFY(!QFileInfo(path).isFile());
        // Once there is room, the same line goes in whole after the earlier ones.
        if (kind == "full disk") {
            QVERIFY(QFile::remove(dir.filePath("disk/filler")));
            Failure error;
            QVERIFY2(appendToFile(path, line, &error), qPrintable(english(error)));
            QCOMPARE(fileBytes(path), earlier + line);
        }
    }

    // Root may write anywhere, so a link someone else put in a sticky folder everyone may
    // write to (/tmp) could make root overwrite any file. Such a link is refused, naming it,
    // as the kernel's protected-symlinks rule refuses it; every other link is followed.
    void linksInStickySharedFolders_data() {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("folderOwner");
        QTest::addColumn<int>("linkOwner");
        QTest::addColumn<bool>("onTheWay"); // the link leads to a folder on the way
        QTest::addColumn<bool>("followed");
        const int root = 0, nobody = int(test::NobodyId), other = 12345;
        QTest::newRow("sticky shared, another's link") << 01777 << root << nobody << false << false;
        QTest::newRow("sticky shared, another's link to a folder")
            << 01777 << root << nobody << true << false;
        QTest::newRow("sticky shared of a third user, another's link")
            << 01777 << other << nobody << false << false;
        QTest::newRow("sticky shared, own link") << 01777 << root << root << false << true;
        QTest::newRow("sticky shared, the folder owner's link")
            << 01777 << nobody << nobody << false << true;
        QTest::newRow("shared without sticky bit") << 0777 << root << nobody << false << true;
        QTest::newRow("sticky, only its owner writes") << 01755 << root << nobody << false << true;
    }
    void linksInStickySharedFolders() {
        if (!test::isRoot())
            QSKIP("a link of another user can only be made by root");
        QFETCH(int, folderMode);
        QFETCH(int, folderOwner);
        QFETCH(int, linkOwner);
        QFETCH(bool, onTheWay);
        QFETCH(bool, followed);
        QTemporaryDir dir;
        const QString shared = dir.filePath("shared");
        QVERIFY(QDir(dir.path()).mkpath("shared"));
        QVERIFY(QDir(dir.path()).mkpath("real"));
        const QString target = dir.filePath("real/r.jsonl");
        const QString link = shared + (onTheWay ? "/folder" : "/r.jsonl");
        const QString path = onTheWay ? link + "/r.jsonl" : link;
        QVERIFY(QFile::link(onTheWay ? dir.filePath("real") : target, link));
        QCOMPARE(::lchown(QFile::encodeName(link).constData(), uid_t(linkOwner), gid_t(-1)), 0);
        QCOMPARE(::chown(QFile::encodeName(shared).constData(), uid_t(folderOwner), gid_t(-1)), 0);
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), mode_t(folderMode)), 0);
        const QByteArray old = "old\n";
        writeBytes(target, old);

        QByteArray content;
        Failure read, append, rewrite, write;
        const bool wasRead = readRegularFile(path, 1024, &content, &read) == ReadStatus::Read;
        const bool appended = appendToFile(path, "line\n", &append);
        const bool rewritten = rewriteInPlace(path, "in place\n", &rewrite);
        const bool written = writeFileSafely(path, "new\n", &write);
        if (followed) {
            QVERIFY2(wasRead && content == old, qPrintable(english(read)));
            QVERIFY2(appended, qPrintable(english(append)));
            QVERIFY2(rewritten, qPrintable(english(rewrite)));
            QVERIFY2(written, qPrintable(english(write)));
            QCOMPARE(fileBytes(target), QByteArray("new\n"));
            QVERIFY(QFileInfo(link).isSymLink());
            return;
        }
        QVERIFY(!wasRead && !appended && !rewritten && !written);
        const QString message = link + " is a symbolic link of another user in a folder everyone "
                                       "may write to (sticky): it is not followed";
        for (const Failure &f : {read, append, rewrite, write})
            QCOMPARE(english(f), message);
        QCOMPARE(fileBytes(target), old);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(folderEntries(dir.filePath("real")), QStringList{"r.jsonl"});
    }

    // A new file that holds secrets is its owner's alone whatever the umask; a file
    // replaced keeps its permissions, so a rewrite never opens it to more people.
    void privateFilesAreTheOwners_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("oldMode"); // -1: no old file
        QTest::addColumn<int>("mode");
        QTest::newRow("atomic, new") << "atomic" << -1 << 0600;
        QTest::newRow("append, new") << "append" << -1 << 0600;
        QTest::newRow("atomic, replacing 0600") << "atomic" << 0600 << 0600;
        QTest::newRow("atomic, replacing 0640") << "atomic" << 0640 << 0640;
        QTest::newRow("atomic, replacing 0400") << "atomic" << 0400 << 0400;
        QTest::newRow("append, existing 0640") << "append" << 0640 << 0640;
    }
    void privateFilesAreTheOwners() {
        QFETCH(QString, way);
        QFETCH(int, oldMode);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath("pw.dat");
        if (oldMode >= 0) {
            writeBytes(path, "old");
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(oldMode)), 0);
        }
        const mode_t saved = ::umask(0);
        Failure error;
        const bool ok = way == "atomic" ? writeFileSafely(path, "secret", &error, WriteMode::Atomic,
                                                          Access::Private)
                                        : appendToFile(path, "secret", &error, Access::Private);
        ::umask(saved);
        QVERIFY2(ok, qPrintable(english(error)));
        QCOMPARE(modeOf(path), mode);
    }

    // ports.conf that is no regular file or too big is skipped, with the reason, and the
    // map keeps what it had; a FIFO does not block (the guard ends the wait otherwise).
    void portsFileThatIsNoFileIsSkipped_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why"); // empty: applied
        QTest::newRow("FIFO") << "fifo"
                              << "not a regular file";
        QTest::newRow("link to /dev/zero") << "/dev/zero"
                                           << "not a regular file";
        QTest::newRow("sparse 8 GiB") << "sparse"
                                      << "larger than 65536 bytes";
        QTest::newRow("folder") << "folder"
                                << "not a regular file";
        QTest::newRow("missing") << "missing"
                                 << "";
        QTest::newRow("a person's file") << "file"
                                         << "";
    }
    void portsFileThatIsNoFileIsSkipped() {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString path = dir.filePath("ports.conf");
        if (kind == "fifo")
            QVERIFY(test::makeFifo(path));
        else if (kind.startsWith('/'))
            QVERIFY(QFile::link(kind, path));
        else if (kind == "sparse")
            QVERIFY(test::makeSparseFile(path, 8LL << 30));
        else if (kind == "folder")
            QVERIFY(QDir(dir.path()).mkdir("ports.conf"));
        else if (kind == "file")
            writeBytes(path, "# bench\r\nCOM2 = /dev/ttyUSB7\r\n");
        test::FifoGuard guard(path);
        PortMap map = PortMap::defaults();
        QCOMPARE(map.applyFile(path), why.isEmpty());
        QVERIFY(!guard.fired());
        QCOMPARE(map.device(2),
                 kind == "file" ? QString("/dev/ttyUSB7") : PortMap::defaults().device(2));
        QCOMPARE(map.problems().size(), why.isEmpty() ? 0 : 1);
        if (!why.isEmpty()) {
            QCOMPARE(map.problems()[0].path, path);
            QCOMPARE(english(map.problems()[0].reason), why);
        }
    }

    // The commands that use ports name a skipped ports.conf on stderr and go on with the
    // other mappings, within the time-out instead of hanging on a FIFO.
    void cliNamesASkippedPortsFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("FIFO, ports") << "fifo" << QStringList{"ports"};
        QTest::newRow("FIFO, version") << "fifo" << QStringList{"version"};
        QTest::newRow("/dev/zero, ports") << "/dev/zero" << QStringList{"ports"};
        QTest::newRow("/dev/zero, read-config --quiet")
            << "/dev/zero" << QStringList{"--quiet", "--port", "COM1", "read-config", "-o", "-"};
    }
    void cliNamesASkippedPortsFile() {
        QFETCH(QString, kind);
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("trv572"));
        const QString path = dir.filePath("trv572/ports.conf");
        if (kind == "fifo")
            QVERIFY(test::makeFifo(path));
        else
            QVERIFY(QFile::link(kind, path));
        QProcess p;
        QProcessEnvironment env = test::isolatedPorts();
        env.insert("XDG_CONFIG_HOME", dir.path());
        p.setProcessEnvironment(env);
        p.start(TRV572CTL_PATH, args);
        QVERIFY(p.waitForFinished(20000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        const QStringList lines = err.split('\n');
        QCOMPARE(lines.value(0), "trv572ctl: ignoring " + path + ": not a regular file");
        QCOMPARE(err.count(path), 1);
        QVERIFY2(lines.value(1).startsWith("trv572ctl: ") || args == QStringList{"ports"},
                 qPrintable(err));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    }

    // Two stations append to one record with trv572ctl itself, 2 x 20 runs at once: a line
    // for each run, each whole. (No port answers, so each run is short; the record of a
    // failed write is kept too.)
    void recordsOfTwoStationsAllKept() {
        QTemporaryDir dir;
        const QString in = dir.filePath("unit.Qcf");
        writeBytes(in, defaultsFile());
        const QString record = dir.filePath("shared.jsonl");
        constexpr int Runs = 20;
        const QString loop = QStringLiteral("for i in $(seq %1); do \"$0\" write-config --record "
                                            "\"$1\" \"$2\" 2>/dev/null; done")
                                 .arg(Runs);
        QProcess stations[2];
        for (QProcess &station : stations) {
            station.setProcessEnvironment(test::isolatedPorts());
            station.start("sh", {"-c", loop, TRV572CTL_PATH, record, in});
        }
        for (QProcess &station : stations)
            QVERIFY(station.waitForFinished(120000));
        QList<QByteArray> lines = fileBytes(record).split('\n');
        QCOMPARE(lines.takeLast(), QByteArray());
        QCOMPARE(lines.size(), 2 * Runs);
        for (const QByteArray &line : lines) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            QCOMPARE(o["result"].toString(), "failed");
            QCOMPARE(o["file"].toString(), "unit.Qcf");
        }
    }

    // trv572ctl on a full disk: the record it cannot append is reported, and the earlier
    // lines stay as they were.
    void recordOnFullDiskKeepsEarlierLines() {
        QTemporaryDir dir;
        const QString in = dir.filePath("unit.Qcf");
        writeBytes(in, defaultsFile());
        const QString record = dir.filePath("line.jsonl");
        const QByteArray earlier = "{\"unit\":1}\n{\"unit\":2}\n";
        writeBytes(record, earlier);
        const test::CtlRun ctl =
            runCtlLimited({"write-config", "--record", record, in}, earlier.size() + 20);
        QVERIFY(ctl.finished);
        QCOMPARE(ctl.code, 1);
        QVERIFY2(ctl.err.endsWith("trv572ctl: cannot append to the record " + record + ": " +
                                  qt_error_string(EFBIG) + "\n"),
                 qPrintable(ctl.err));
        QCOMPARE(fileBytes(record), earlier);
    }

    // trv572ctl -o FILE over an existing file on a full disk: exit 1, the reason, the old file.
    void cliOutputOnFullDisk_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("defaults -o") << QStringList{"defaults", "-o", "@out"};
        QTest::newRow("load -o") << QStringList{"load", "@in", "-o", "@out"};
    }
    void cliOutputOnFullDisk() {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        const QString out = dir.filePath("old.Qcf");
        const QString in = dir.filePath("in.Qcf");
        writeBytes(in, defaultsFile());
        const QByteArray old = "TRV5720000" + QByteArray("00042").repeated(203);
        writeBytes(out, old);
        args.replaceInStrings("@out", out).replaceInStrings("@in", in);
        const QStringList before = folderEntries(dir.path());

        const test::CtlRun ctl = runCtlLimited(args, 100);
        QVERIFY(ctl.finished);
        QCOMPARE(ctl.code, 1);
        QVERIFY2(ctl.err.startsWith("trv572ctl: cannot write " + out + ": "), qPrintable(ctl.err));
        QCOMPARE(fileBytes(out), old);
        QCOMPARE(folderEntries(dir.path()), before);

        const test::CtlRun free = runCtlLimited(args);
        QCOMPARE(free.code, 0);
        QCOMPARE(fileBytes(out), defaultsFile());
    }

    // A configuration that is a FIFO, an endless device or a huge file is refused at once.
    void cliRefusesSpecialAndHugeFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("FIFO") << "fifo"
                              << "not a regular file";
        QTest::newRow("/dev/zero") << "/dev/zero"
                                   << "not a regular file";
        QTest::newRow("sparse 8 GiB") << "sparse"
                                      << "larger than 65536 bytes";
        QTest::newRow("folder") << "folder"
                                << "not a regular file";
    }
    void cliRefusesSpecialAndHugeFiles() {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        QTemporaryDir dir;
        QString in = dir.filePath("in.Qcf");
        if (kind == "fifo")
            QVERIFY(test::makeFifo(in));
        else if (kind == "sparse")
            QVERIFY(test::makeSparseFile(in, 8LL << 30));
        else if (kind == "folder")
            QVERIFY(QDir(dir.path()).mkdir("in.Qcf"));
        else
            in = kind;
        test::FifoGuard guard(in);
        const QString out = dir.filePath("out.Qcf");
        const test::CtlRun ctl = runCtlLimited({"load", in, "-o", out});
        QVERIFY(!guard.fired());
        QVERIFY(ctl.finished);
        QCOMPARE(ctl.code, 1);
        QCOMPARE(ctl.err, "trv572ctl: cannot read " + in + ": " + why + "\n");
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
