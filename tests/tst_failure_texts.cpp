// Reasons the core gives as values: each renders in both languages, the English stays what
// trv572ctl and its scripts have always read, and the functions that fail say which reason.
#include "base/failure.h"
#include "config/config_model.h"
#include "files/safe_file.h"
#include "link/tcp_target.h"

#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace trv;

Q_DECLARE_METATYPE(trv::FailureCode)

namespace {

// A detail per marker, each different, so a row that drops or swaps one shows.
const QStringList SampleDetails{QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("D3")};

} // namespace

class TestFailureTexts : public QObject {
    Q_OBJECT

private slots:
    void everyCodeReadsInBothLanguages() {
        const QList<FailureCode> codes = failureCodes();
        QVERIFY(!codes.contains(FailureCode::None));
        QSet<QString> english, chinese;
        for (FailureCode code : codes) {
            const Failure f{code, SampleDetails.first(failureDetailCount(code))};
            const QString en = f.text(Language::English), zh = f.text(Language::Chinese);
            const QString row = QString::number(int(code));
            QVERIFY2(!en.isEmpty() && !zh.isEmpty(), qPrintable(row));
            QVERIFY2(en != zh, qPrintable(row + ": " + en));
            QVERIFY2(!english.contains(en), qPrintable(row + ": " + en));
            QVERIFY2(!chinese.contains(zh), qPrintable(row + ": " + zh));
            english.insert(en);
            chinese.insert(zh);
            // No marker left unfilled, and the Chinese carries every detail the English does.
            QVERIFY2(!en.contains(u'%') && !zh.contains(u'%'), qPrintable(row + ": " + en));
            for (const QString &d : SampleDetails)
                QVERIFY2(en.contains(d) == zh.contains(d), qPrintable(row + ": " + zh));
        }
        QCOMPARE(Failure().text(Language::English), QString());
    }

    void englishIsTheToolsText_data() {
        QTest::addColumn<FailureCode>("code");
        QTest::addColumn<QStringList>("details");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("system") << FailureCode::System << QStringList{"Permission denied"}
                                << "Permission denied"
                                << "系统提示：Permission denied";
        QTest::newRow("not regular")
            << FailureCode::NotRegularFile << QStringList{} << "not a regular file"
            << "不是普通文件";
        QTest::newRow("too large")
            << FailureCode::TooLarge << QStringList{"65536"} << "larger than 65536 bytes"
            << "大于 65536 字节";
        QTest::newRow("folder not synced")
            << FailureCode::FolderNotSynced << QStringList{"Input/output error"}
            << "written, but the folder could not be synchronised: Input/output error"
            << "已写入，但文件夹无法同步到磁盘（系统提示：Input/output error）";
        QTest::newRow("not a number")
            << FailureCode::NotANumber << QStringList{"StartNum_Text", "12a"}
            << "StartNum_Text: \"12a\" is not a number"
            << "StartNum_Text：“12a”不是数字";
        QTest::newRow("out of register")
            << FailureCode::OutOfRegister << QStringList{"StartNum_Text", "70000"}
            << "StartNum_Text: 70000 is outside 0..65535"
            << "StartNum_Text：70000 超出 0..65535";
        QTest::newRow("bad url") << FailureCode::TcpBadUrl << QStringList{"tcp://nowhere"}
                                 << "\"tcp://nowhere\" is not of the form "
                                    "tcp://HOST:PORT[?latency=MS]"
                                 << "“tcp://nowhere”不符合 tcp://主机:端口[?latency=毫秒] 的格式";
        QTest::newRow("no answer") << FailureCode::TcpNoAnswer << QStringList{"gw:502", "5"}
                                   << "no answer from gw:502 within 5 s"
                                   << "gw:502 在 5 秒内无应答";
        // A '%' in a path or in the system's words is text, never a marker.
        QTest::newRow("percent in a detail")
            << FailureCode::TcpOther << QStringList{"gw%1:502", "100% %2 lost"}
            << "gw%1:502: 100% %2 lost"
            << "gw%1:502：系统提示：100% %2 lost";
    }
    void englishIsTheToolsText() {
        QFETCH(FailureCode, code);
        QFETCH(QStringList, details);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        const Failure f{code, details};
        QCOMPARE(f.text(Language::English), english);
        QCOMPARE(f.text(Language::Chinese), chinese);
    }

    // What the failing functions hand back: the reason and its details, no prose.
    void functionsSayWhichReason() {
        QTemporaryDir dir;
        QByteArray content;
        Failure read;
        QCOMPARE(int(files::readRegularFile(dir.path(), 1025, &content, &read)),
                 int(files::ReadStatus::Failed));
        QCOMPARE(read.code, FailureCode::NotRegularFile);

        Failure write;
        QVERIFY(!files::writeFileSafely(dir.filePath("no/such/dir/a.Qcf"), "x", &write));
        QCOMPARE(write.code, FailureCode::System);
        QCOMPARE(write.details, QStringList{qt_error_string(ENOENT)});

        ConfigModel model(Language::Chinese);
        model.Stand_Value();
        QVERIFY(model.setText(u"StartNum_Text", "12a"));
        Failure encode;
        QVERIFY(!model.encode(&encode));
        QCOMPARE(encode.code, FailureCode::NotANumber);
        QCOMPARE(encode.details, (QStringList{"StartNum_Text", "12a"}));

        Failure url;
        QVERIFY(!parseTcpUrl("tcp://gw:70000", &url));
        QCOMPARE(url.code, FailureCode::TcpBadPort);
        QCOMPARE(url.details, QStringList{"tcp://gw:70000"});
    }
};

QTEST_GUILESS_MAIN(TestFailureTexts)
#include "tst_failure_texts.moc"
