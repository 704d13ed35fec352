#include "config/config_model.h"
#include "config/qcf_file.h"
#include "ctl_process.h"
#include "file_faults.h"
#include "files/safe_file.h"

#include <QFileInfo>
#include <QProcess>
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
