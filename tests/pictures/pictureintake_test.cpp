/*
 * Exercises the picture intake from a fetched document to a file on disk. The fixture gives each
 * test its own sandbox with a pictures root and a "mypic" folder, plus an intake set to save there
 * under the names the addresses give. Tests pass a FetchedDocument either to take(), which checks
 * and saves in one call, or to prepareDocument() and then placePicture(), which check and reserve
 * a hidden ".part" file first and give it its name only once the record is written. They then
 * check the outcome, the failure kind, the reason text, the record's fields and which files,
 * hidden ones included, are left in the folder.
 */
#include "html/urladdress.h"
#include "pictures/avifdecoding.h"
#include "pictures/pictureintake.h"
#include "pictures/intakejobs.h"
#include "pictures/picturebodyfile.h"
#include "pictures/picturedigest.h"
#include "pictures/picturefile.h"

#include "search/steps/crawlcounters.h"
#include "support/filesizelimit.h"
#include "support/fixturepictures.h"
#include "support/picturefiles.h"
#include "support/sandbox.h"
#include "support/waitfor.h"
#include "testpictures.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>
#include <sys/resource.h>

namespace {

// The address rules of page analysis.
PictureAddressRules testRules()
{
    PictureAddressRules rules;
    // Everything after the last slash; with no slash lastIndexOf gives -1, so the slice starts at
    // 0 and the whole address is the name.
    rules.originalNameOf = [](QByteArrayView a) { return a.sliced(a.lastIndexOf('/') + 1).toByteArray(); };
    rules.webDirectoryOf = webDirectoryOf;
    rules.resolveUrl = [](QByteArrayView base, QByteArrayView text) { return resolveUrl(base, text); };
    return rules;
}

// The members are built in declaration order, so the sandbox exists before the constructor body
// asks for its path and outlives the intake when the test ends.
class PictureIntakeTest : public ::testing::Test
{
protected:
    PictureIntakeTest()
        : intake(testRules())
    {
        root = sandbox.path() + QStringLiteral("/Pictures");
        // The disk folder must exist beforehand: a folder that was never made fails as a write
        // (see the test with "/gone/").
        QDir().mkpath(root + QStringLiteral("/mypic"));
        IntakeSettings settings;
        // Off, so saved names follow the address and tests can compare them exactly; the
        // stamped-names test turns it on.
        settings.timeStampedNames = false;
        settings.picturesRoot = root;
        // The trailing slash is kept: records are expected to carry exactly this string as their
        // disk directory.
        settings.diskDirectory = root + QStringLiteral("/mypic/");
        intake.setSettings(settings);
    }

    FetchedDocument picture(const QByteArray &address, UrlClass responseClass, const QByteArray &body) const
    {
        FetchedDocument d;
        d.address = address;
        d.referrer = "http://h/d/p.html";
        d.responseClass = responseClass;
        d.body = body;
        // A declared length equal to the body makes the transfer look whole; tests that want a cut
        // or unknown length overwrite it.
        d.transfer.declaredLength = body.size();
        return d;
    }

    // The document as the transport hands a picture over: its bytes
    // written as they arrived (in chunks) into a file in the picture folder.
    FetchedDocument streamed(FetchedDocument document) const
    {
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function returning a value;
        // the loop below then writes nothing if the file did not open.
        auto file = std::shared_ptr<PictureBodyFile>(PictureBodyFolder().open(intake.settings()));
        EXPECT_TRUE(file);
        // A third of the body per write, at least one byte: 100 bytes gives chunks of 33, so the
        // writes are 33, 33, 33 and 1. An empty body writes nothing.
        const qsizetype chunk = std::max<qsizetype>(1, document.body.size() / 3);
        for (qsizetype at = 0; file && at < document.body.size(); at += chunk)
            file->write(document.body.constData() + at, std::min(chunk, document.body.size() - at));
        // Emptied so the intake can only get the bytes from the file.
        document.body.clear();
        document.bodyFile = std::move(file);
        return document;
    }

    QStringList savedFiles() const
    {
        // Hidden files are listed too, so a leftover ".name.part" shows up; sorting by name keeps
        // list comparisons stable.
        return QDir(root + QStringLiteral("/mypic")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QByteArray fileBytes(const QString &name) const
    {
        QFile f(root + QStringLiteral("/mypic/") + name);
        // A missing file gives an empty array, so a comparison with the expected bytes fails
        // instead of the test stopping.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    Sandbox sandbox;
    QString root;
    PictureIntake intake;
};

} // namespace

TEST_F(PictureIntakeTest, savesEveryFormatByteForByteWithItsRecord)
{
    struct Case
    {
        const char *address;
        UrlClass type;
        QByteArray body;
        QSize size;
    };
    // Each body is the format's own bytes, so the saved file can be checked byte for byte; the
    // last WebP is animated.
    const Case cases[] = {
        {"http://h/d/a.jpg", UrlJpeg, makeJpeg(), {32, 24}},
        {"http://h/d/b.gif", UrlGif, makeGif(16, 16, 3), {16, 16}},
        {"http://h/e/c.png", UrlPng, makePng(), {32, 24}},
        {"http://h/e/d.webp", UrlWebp, fixturePicture("photo.webp"), {64, 48}},
        {"http://h/e/e.avif", UrlAvif, fixturePicture("photo.avif"), {64, 48}},
        {"http://h/e/f.webp", UrlWebp, fixturePicture("anim.webp"), {32, 24}},
    };
    for (const Case &c : cases) {
        ASSERT_FALSE(c.body.isEmpty()) << c.address;
        const IntakeResult r = intake.take(picture(QByteArray(c.address), c.type, c.body));
        ASSERT_EQ(r.outcome, IntakeOutcome::PictureSaved) << c.address << ' ' << r.reason.toStdString();
        // The expected name is the address's last segment, as the rules' originalNameOf cuts it.
        const QByteArray name = QByteArray(c.address).mid(QByteArray(c.address).lastIndexOf('/') + 1);
        EXPECT_EQ(r.record.originalName, name);
        EXPECT_EQ(r.record.webDirectory, webDirectoryOf(c.address));
        EXPECT_EQ(r.record.pictureName, QString::fromLatin1(name));
        EXPECT_EQ(r.record.diskDirectory, root + QStringLiteral("/mypic/"));
        EXPECT_EQ(r.record.size, c.body.size());
        // Read from the header the checks read anyway.
        EXPECT_EQ(QSize(r.record.width, r.record.height), c.size) << c.address;
        EXPECT_EQ(r.record.type, c.type);
        // A freshly saved picture is never ticked.
        EXPECT_EQ(r.record.ticked, 0);
        // No pair reference was given, so the row is built from the referrer's directory alone.
        EXPECT_EQ(r.pairRow, QByteArray("http://h/d/*#bbb.html|"));
        // Not re-encoded: an animated GIF keeps every frame.
        EXPECT_EQ(fileBytes(QString::fromLatin1(name)), c.body) << c.address;
    }
    // The six addresses end in six different names, so no name was reused or numbered.
    EXPECT_EQ(savedFiles().size(), 6);
}

namespace {
// A real PNG whose header claims another size, its checksum made right.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    // The pixel data stays that of the default picture; only the size the header claims changes.
    return pngClaimingSize(makePng(), width, height);
}
} // namespace

TEST_F(PictureIntakeTest, refusedBodiesAreFailedAndNothingIsWritten)
{
    QByteArray htmlPage = "<html><body>Not found</body></html>";
    // The page is 35 characters, so 265 spaces bring it to 300 bytes; its length alone is no
    // reason to refuse it.
    htmlPage += QByteArray(300 - htmlPage.size(), ' ');
    // Only the first 6 + 7 + 12 = 25 bytes of a real GIF are kept, then the trailer ';' and zero
    // padding, so no image block ever comes.
    QByteArray gifWithoutPicture = makeGif().left(6 + 7 + 12) + ';';
    gifWithoutPicture += QByteArray(120, '\0');
    QByteArray pngWithBadHeaderSum = makePng();
    // Byte 29 is 8 signature bytes + 4 length + 4 type + 13 data bytes in: the first byte of the
    // header chunk's checksum.
    pngWithBadHeaderSum[29] = char(pngWithBadHeaderSum[29] ^ 0x55); // IHDR's checksum
    const QByteArray webp = fixturePicture("photo.webp");
    const QByteArray avif = fixturePicture("photo.avif");
    ASSERT_FALSE(webp.isEmpty());
    ASSERT_FALSE(avif.isEmpty());
    // The size box of the fixture, rewritten to claim 12,000 x 12,000: more
    // than the program takes, less than libavif's own bound.
    QByteArray hugeAvif = avif;
    // indexOf finds the box type; the four bytes after it are its version and flags, so width and
    // height start 8 bytes on, 4 bytes each.
    const qsizetype ispe = hugeAvif.indexOf("ispe");
    ASSERT_GT(ispe, 0);
    hugeAvif.replace(ispe + 8, 8, QByteArray::fromHex("00002ee000002ee0"));
    // readAvifHeader reads the claimed size without decoding, so this confirms the rewrite landed
    // where the size is read.
    ASSERT_EQ(readAvifHeader(hugeAvif).size, QSize(12000, 12000)); // refused by the program's bound
    QByteArray jpegWithHtmlEarly = makeJpeg();
    // Inserted after the 2-byte start marker: FF FE opens a comment segment whose length 6 counts
    // its own two bytes and the four letters.
    jpegWithHtmlEarly.insert(2, QByteArray("\xff\xfe\x00\x06HTML", 8)); // a comment segment
    // The reasons name the type the bytes give, not the one they were sent as.
    struct Case
    {
        const char *why;
        UrlClass type;
        QByteArray body;
        const char *reason;
    };
    const Case cases[] = {
        {"error page sent as image/jpeg", UrlJpeg, htmlPage, "not a picture"},
        {"WebP cut in its picture data", UrlWebp, webp.left(webp.size() - 40), "not a readable WebP"},
        {"AVIF cut in its picture data", UrlAvif, avif.left(avif.size() - 100), "not a readable AVIF"},
        {"AVIF cut in its header", UrlAvif, avif.left(200), "not a readable AVIF"},
        {"WebP cut in its header, sent as JPEG", UrlJpeg, webp.left(20), "not a readable WebP"},
        {"noise", UrlJpeg, QByteArray(400, '\x5a'), "not a picture"},
        {"nothing", UrlPng, QByteArray(), "not a picture"},
        {"a PNG signature alone", UrlPng, makePng().left(8), "not a readable PNG"},
        {"GIF without a picture", UrlGif, gifWithoutPicture, "not a readable GIF"},
        {"PNG whose header checksum is wrong", UrlPng, pngWithBadHeaderSum, "not a readable PNG"},
        {"JPEG without its end", UrlJpeg, makeJpeg().chopped(2).leftJustified(2000, '\0'), "not a readable JPEG"},
    };
    // Every case uses one address, so every reason starts with the same prefix and no file name is
    // ever free to clash.
    for (const Case &c : cases) {
        const IntakeResult r = intake.take(picture("http://h/d/x.jpg", c.type, c.body));
        EXPECT_EQ(r.outcome, IntakeOutcome::PictureFailed) << c.why;
        EXPECT_EQ(r.failure, IntakeFailure::Content) << c.why;
        EXPECT_EQ(r.reason, QStringLiteral("http://h/d/x.jpg: ") + QLatin1String(c.reason)) << c.why;
    }
    EXPECT_TRUE(savedFiles().isEmpty());

    // Too many pixels is no fault of the bytes: refused, with the size.
    for (const QByteArray &huge : {hugeAvif, pngClaiming(30000, 30000)}) {
        // Sent as JPEG although the bytes are AVIF and PNG: the size check uses the size the
        // bytes' own header gives.
        const IntakeResult r = intake.take(picture("http://h/d/huge", UrlJpeg, huge));
        EXPECT_EQ(r.failure, IntakeFailure::TooManyPixels) << qPrintable(r.reason);
        EXPECT_TRUE(r.reason.contains(huge == hugeAvif ? QStringLiteral("12000x12000 pixels")
                                                       : QStringLiteral("30000x30000 pixels")))
            << qPrintable(r.reason);
    }
    // A refused size also leaves no file behind.
    EXPECT_TRUE(savedFiles().isEmpty());
    // "HTML" among a picture's first bytes is a comment, not an error page.
    EXPECT_EQ(intake.take(picture("http://h/d/c.jpg", UrlJpeg, jpegWithHtmlEarly)).outcome,
              IntakeOutcome::PictureSaved);
}

// What a picture is comes from its bytes: its size in bytes, its address's
// ending and its Content-Type are guesses. The file gets the extension of
// what it holds.
TEST_F(PictureIntakeTest, aPictureIsJudgedByItsBytesAndNamedForTheirType)
{
    // A whole 1x1 grey PNG of 67 bytes.
    const QByteArray tinyPng = QByteArray::fromHex(
        "89504e470d0a1a0a0000000d49484452000000010000000108000000003a7e9b550000000a4944415478da63600000"
        "00020001e527defc0000000049454e44ae426082");
    // The length check guards the hand-typed bytes; a 67-byte body is still a whole picture and
    // must be saved.
    ASSERT_EQ(tinyPng.size(), 67);
    const QByteArray webp = fixturePicture("photo.webp");
    const QByteArray avif = fixturePicture("photo.avif");
    struct Case
    {
        const char *address;
        UrlClass sentAs;
        QByteArray body;
        UrlClass type;
        const char *file;
    };
    // The extension is replaced by the one for the type the bytes hold. "kept.JPEG" keeps its own,
    // which already names a JPEG, case and all, and names without a picture extension get one
    // appended, with '?' turned into '-'.
    const Case cases[] = {
        {"http://h/d/dot.png", UrlPng, tinyPng, UrlPng, "dot.png"},
        {"http://h/d/photo.jpg", UrlJpeg, makePng(), UrlPng, "photo.png"},
        {"http://h/d/anim.JPEG", UrlJpeg, makeGif(), UrlGif, "anim.gif"},
        {"http://h/d/p.gif", UrlGif, makePng(32, 24, 2), UrlPng, "p.png"},
        {"http://h/d/j.png", UrlPng, makeJpeg(), UrlJpeg, "j.jpg"},
        {"http://h/d/kept.JPEG", UrlPng, makeJpeg(32, 24, 2), UrlJpeg, "kept.JPEG"},
        {"http://h/d/w.avif", UrlAvif, webp, UrlWebp, "w.webp"},
        {"http://h/d/a.webp", UrlWebp, avif, UrlAvif, "a.avif"},
        {"http://h/d/show.php?id=3", UrlJpeg, makeJpeg(32, 24, 3), UrlJpeg, "show.php-id=3.jpg"},
        {"http://h/d/raw", UrlJpeg, makePng(32, 24, 3), UrlPng, "raw.png"},
    };
    for (const Case &c : cases) {
        ASSERT_FALSE(c.body.isEmpty()) << c.address;
        // Each case has a new name, so each saved file can be read back under the expected name.
        const IntakeResult r = intake.take(picture(c.address, c.sentAs, c.body));
        ASSERT_EQ(r.outcome, IntakeOutcome::PictureSaved) << c.address << ' ' << qPrintable(r.reason);
        EXPECT_EQ(r.record.type, c.type) << c.address;
        EXPECT_EQ(r.record.pictureName, QString::fromLatin1(c.file));
        EXPECT_EQ(fileBytes(QString::fromLatin1(c.file)), c.body) << c.address;
    }

    // The type switches mean the type the bytes give.
    IntakeSettings settings = intake.settings();
    // typesWanted is indexed by pictureTypeIndex; only JPEG is switched off here.
    settings.typesWanted[std::size_t(pictureTypeIndex(UrlJpeg))] = false;
    intake.setSettings(settings);
    // Sent as PNG but holding JPEG bytes: refused because of JPEG.
    const IntakeResult jpegAsPng = intake.take(picture("http://h/e/j.png", UrlPng, makeJpeg(32, 24, 4)));
    EXPECT_EQ(jpegAsPng.failure, IntakeFailure::TypeSwitchedOff);
    EXPECT_EQ(jpegAsPng.reason, QStringLiteral("http://h/e/j.png: a JPEG picture, a type switched off"));
    // Sent as JPEG but holding PNG bytes: saved, since PNG is still wanted.
    EXPECT_EQ(intake.take(picture("http://h/e/p.jpg", UrlJpeg, makePng(32, 24, 4))).outcome,
              IntakeOutcome::PictureSaved);
}

// The minimum width and height meet the picture's own size only where its
// page gave none: a size the page gave was checked before the fetch.
TEST_F(PictureIntakeTest, aPictureReadSmallerThanTheMinimumIsRefusedWhereThePageGaveNoSize)
{
    IntakeSettings settings = intake.settings();
    settings.minimumWidth = 40;
    settings.minimumHeight = 20;
    intake.setSettings(settings);
    const struct
    {
        const char *name;
        int givenWidth;
        int givenHeight;
        bool refused;
    } cases[] = {
        {"none-given.jpg", 0, 0, true}, // 32 wide, read
        {"width-given.jpg", 100, 0, false}, // the page's width counts; 24 high passes 20
        {"height-given.jpg", 0, 50, true}, // the width is still read: 32 < 40
    };
    for (const auto &c : cases) {
        // makeJpeg() without arguments is 32x24, as the reasons and the size cases of the first
        // test show.
        FetchedDocument document = picture(QByteArray("http://h/d/") + c.name, UrlJpeg, makeJpeg());
        document.givenWidth = c.givenWidth;
        document.givenHeight = c.givenHeight;
        const IntakeResult r = intake.take(document);
        if (c.refused) {
            EXPECT_EQ(r.failure, IntakeFailure::BelowMinimumSize) << c.name;
            EXPECT_TRUE(r.reason.endsWith(": refused by the minimum size: 32x24 pixels, smaller than 40x20"))
                << qPrintable(r.reason);
        } else {
            EXPECT_EQ(r.outcome, IntakeOutcome::PictureSaved) << c.name << ' ' << qPrintable(r.reason);
        }
    }
    // Only the case whose page gave a width passes, so only its file exists.
    EXPECT_EQ(savedFiles(), QStringList{"width-given.jpg"});
}

TEST_F(PictureIntakeTest, workerIntakeAnswersHereAndAnUnclaimedPictureLeavesNoFile)
{
    {
        // The callback is called with the result; waitFor then runs until it has been, and
        // pending() shows that one job is outstanding until then.
        IntakeJobs jobs;
        std::optional<IntakeResult> answer;
        jobs.start(intake.config(), picture("http://h/d/a.jpg", UrlJpeg, makeJpeg()),
                   [&](const IntakeResult &r) { answer = r; });
        EXPECT_EQ(jobs.pending(), 1);
        ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
        EXPECT_EQ(answer->outcome, IntakeOutcome::PictureSaved);
        EXPECT_EQ(answer->record.pictureName, QStringLiteral("a.jpg"));
        EXPECT_EQ(jobs.pending(), 0);
        // The bytes wait under a temporary name until the answer is placed.
        EXPECT_FALSE(savedFiles().contains(QStringLiteral("a.jpg")));
        // Nothing records this picture, so an empty recorder is passed; only after this does the
        // file get its name.
        ASSERT_TRUE(placePicture(*answer, {}));
    }
    EXPECT_EQ(savedFiles(), QStringList{"a.jpg"});

    bool answered = false;
    {
        IntakeJobs jobs;
        // The jobs object is destroyed at the end of this block, before any waiting lets the
        // answer arrive.
        jobs.start(intake.config(), picture("http://h/d/b.jpg", UrlJpeg, makeJpeg()),
                   [&](const IntakeResult &) { answered = true; });
        // Closed before the answer was taken: nobody records b.jpg.
    }
    EXPECT_FALSE(answered);
    // Destroying the jobs also removed the temporary file the worker had written.
    EXPECT_EQ(savedFiles(), QStringList{"a.jpg"}); // no temporary file left either
}

// A burst of workers: every answer comes back here once, whichever worker
// finishes while the last batch is being handed over. (The workers once
// posted a call whose last reference they could still drop after this thread
// had run it, a race ThreadSanitizer reports.)
TEST_F(PictureIntakeTest, aBurstOfWorkersAnswersHereEachOnce)
{
    constexpr int kJobs = 64;
    IntakeJobs jobs(nullptr, 4);
    // A count per job, not just a total, shows that no job was answered twice while another was
    // answered never.
    std::vector<int> answers(kJobs, 0);
    int answered = 0;
    for (int i = 0; i < kJobs; ++i) {
        // i is captured by value so each callback counts its own job; the names 0.jpg to 63.jpg
        // never clash.
        jobs.start(intake.config(), picture("http://h/d/" + QByteArray::number(i) + ".jpg", UrlJpeg, makeJpeg()),
                   [&, i](const IntakeResult &r) {
                       ++answers[i];
                       ++answered;
                       EXPECT_EQ(r.outcome, IntakeOutcome::PictureSaved) << i << ' ' << qPrintable(r.reason);
                   });
    }
    // waitFor lets the answers arrive; answered is only changed by the callbacks, which the test
    // expects to run on this thread.
    ASSERT_TRUE(waitFor([&] { return answered == kJobs; }));
    EXPECT_EQ(jobs.pending(), 0);
    EXPECT_EQ(answers, std::vector<int>(kJobs, 1));
}

TEST_F(PictureIntakeTest, cutOrFailedTransfersAreNotSaved)
{
    const QByteArray jpeg = makeJpeg(64, 48);
    // Half the bytes: no end marker, and shorter than the full length some cases declare.
    const QByteArray half = jpeg.left(jpeg.size() / 2);
    struct Case
    {
        const char *why;
        QByteArray body;
        TransferOutcome transfer;
    };
    // The third field carries the declared length, as the first case's full size against a half
    // body shows. A 500 or 404 status fails even with a whole picture body.
    const Case cases[] = {
        {"body shorter than declared", half, {0, 200, jpeg.size(), -1, {}}},
        {"transfer error", half, {18, 200, 0, -1, {}}},
        {"server error status", jpeg, {0, 500, jpeg.size(), -1, {}}},
        {"not found with a picture body", jpeg, {0, 404, 0, -1, {}}},
    };
    for (const Case &c : cases) {
        FetchedDocument d = picture("http://h/d/cut.jpg", UrlJpeg, c.body);
        d.transfer = c.transfer;
        const IntakeResult r = intake.take(d);
        EXPECT_EQ(r.outcome, IntakeOutcome::PictureFailed) << c.why;
        EXPECT_EQ(r.failure, IntakeFailure::Transfer) << c.why;
    }
    EXPECT_TRUE(savedFiles().isEmpty());

    // Cut inside its data, a JPEG lacks its end marker: it fails also when
    // nothing or the cut length was declared.
    for (const qint64 declared : {qint64(0), qint64(half.size())}) {
        FetchedDocument cut = picture("http://h/d/cut.jpg", UrlJpeg, half);
        cut.transfer.declaredLength = declared;
        const IntakeResult r = intake.take(cut);
        EXPECT_EQ(r.outcome, IntakeOutcome::PictureFailed) << declared;
        EXPECT_EQ(r.failure, IntakeFailure::Content) << declared;
    }
    EXPECT_TRUE(savedFiles().isEmpty());
    // Zero bytes after the end marker do not make a JPEG unreadable.
    FetchedDocument whole = picture("http://h/d/whole.jpg", UrlJpeg, jpeg + QByteArray(16, '\0'));
    EXPECT_EQ(intake.take(whole).outcome, IntakeOutcome::PictureSaved); // padding after the end is fine
}

TEST_F(PictureIntakeTest, aPictureClaimingMoreThanAHundredMillionPixelsIsRefused)
{
    // 20000 x 20000 is 400 million pixels, four times the bound.
    const IntakeResult huge = intake.take(picture("http://h/d/huge.png", UrlPng, pngClaiming(20000, 20000)));
    EXPECT_EQ(huge.failure, IntakeFailure::TooManyPixels);
    EXPECT_EQ(huge.reason,
              QStringLiteral("http://h/d/huge.png: refused as too large: 20000x20000 pixels, more than "
                             "the 100 million a picture may have"));
    // 10000 x 10000 is exactly 100 million, which is still taken: the bound allows equality.
    EXPECT_EQ(intake.take(picture("http://h/d/big.png", UrlPng, pngClaiming(10000, 10000))).outcome,
              IntakeOutcome::PictureSaved);
    EXPECT_EQ(savedFiles(), QStringList{"big.png"});
}

TEST_F(PictureIntakeTest, takenNamesGetTheNextFreeNameAndEarlierFilesStay)
{
    // Three different bodies, so each file's bytes show which picture ended up under which name.
    const QByteArray first = makeJpeg(32, 24, 1);
    const QByteArray second = makeJpeg(32, 24, 2);
    const QByteArray third = makeJpeg(32, 24, 3);
    // One last segment from three directories: the first keeps the name and later ones get the
    // next free number.
    const IntakeResult r1 = intake.take(picture("http://h/a/a.jpg", UrlJpeg, first));
    const IntakeResult r2 = intake.take(picture("http://h/b/a.jpg", UrlJpeg, second));
    const IntakeResult r3 = intake.take(picture("http://h/c/a.jpg", UrlJpeg, third));
    ASSERT_EQ(r3.outcome, IntakeOutcome::PictureSaved);
    EXPECT_EQ(r1.record.pictureName, QStringLiteral("a.jpg"));
    EXPECT_EQ(r2.record.pictureName, QStringLiteral("a(2).jpg"));
    EXPECT_EQ(r3.record.pictureName, QStringLiteral("a(3).jpg"));
    // The numbered name is only on disk; the record keeps the address's own name.
    EXPECT_EQ(r3.record.originalName, QByteArray("a.jpg"));
    EXPECT_EQ(fileBytes(QStringLiteral("a.jpg")), first);
    EXPECT_EQ(fileBytes(QStringLiteral("a(2).jpg")), second);
    EXPECT_EQ(fileBytes(QStringLiteral("a(3).jpg")), third);
}

TEST_F(PictureIntakeTest, namesAreTheAddressesLastSegmentAsAPersonReadsIt)
{
    struct Case
    {
        QByteArray address;
        QByteArray original;
        QString file;
    };
    // Escapes are decoded, then characters that could build a path, hide the file or are control
    // characters become '-' or are dropped, and every body is a PNG, so each name ends in ".png".
    const Case cases[] = {
        {"http://h/p/show.php?id=3", "show.php?id=3", QStringLiteral("show.php-id=3.png")},
        // Escapes are decoded for the file, never into a path.
        {"http://h/p/..%2f..%2fx.jpg", "..%2f..%2fx.jpg", QStringLiteral("---..-x.png")},
        {"http://h/p/a%20b.png", "a%20b.png", QStringLiteral("a b.png")},
        {"http://h/p/caf%C3%A9.png", "caf%C3%A9.png", QString::fromUtf8("caf\xc3\xa9.png")},
        {"http://h/p/caf\xc3\xa9\xc2\x85.png", "caf\xc3\xa9\xc2\x85.png", QString::fromUtf8("caf\xc3\xa9-.png")},
        {"http://h/p/.bashrc", ".bashrc", QStringLiteral("-bashrc.png")},
        {"http://h/p/x%E2%80%AEgnp.png", "x%E2%80%AEgnp.png", QStringLiteral("xgnp.png")},
        {"http://h/p/" + QByteArray(300, 'n') + ".png", QByteArray(300, 'n') + ".png", QString(245, u'n') + ".png"},
    };
    for (const Case &c : cases) {
        const IntakeResult r = intake.take(picture(c.address, UrlPng, makePng()));
        ASSERT_EQ(r.outcome, IntakeOutcome::PictureSaved) << c.address.constData();
        EXPECT_EQ(r.record.originalName, c.original);
        EXPECT_EQ(r.record.pictureName, c.file);
    }
    // Every case maps to a different file name, so there is one file per case.
    EXPECT_EQ(savedFiles().size(), int(std::size(cases)));
}

TEST_F(PictureIntakeTest, stampedNamesUseTheClockAndStayInTheFolder)
{
    IntakeSettings settings = intake.settings();
    settings.timeStampedNames = true;
    intake.setSettings(settings);
    // The C locale and a fixed clock make the stamp predictable; only its start and the
    // "_14-05-09" time at its end are checked.
    intake.setLocale(QLocale::c());
    intake.setClock([] { return QDateTime(QDate(2005, 12, 10), QTime(14, 5, 9)); });
    const IntakeResult r = intake.take(picture("http://h/d/photo.jpg", UrlJpeg, makeJpeg()));
    ASSERT_EQ(r.outcome, IntakeOutcome::PictureSaved);
    EXPECT_TRUE(r.record.pictureName.startsWith(u"photo_")) << r.record.pictureName.toStdString();
    EXPECT_TRUE(r.record.pictureName.endsWith(u"_14-05-09.jpg")) << r.record.pictureName.toStdString();
    // The date part of the stamp brings no path separator into the name.
    EXPECT_FALSE(r.record.pictureName.contains(u'/'));
    EXPECT_EQ(savedFiles(), QStringList{r.record.pictureName});

    // A query moves before the extension, so the stamp does not land in it.
    const IntakeResult query = intake.take(picture("http://h/d/query.jpg?a=1,2&b='x'", UrlJpeg, makeJpeg()));
    ASSERT_EQ(query.outcome, IntakeOutcome::PictureSaved);
    EXPECT_TRUE(query.record.pictureName.startsWith(u"query-a=1,2&b='x'_")) << query.record.pictureName.toStdString();
    EXPECT_TRUE(query.record.pictureName.endsWith(u"_14-05-09.jpg")) << query.record.pictureName.toStdString();

    // An address with no name of its own is stamped also in original-names mode.
    settings.timeStampedNames = false;
    intake.setSettings(settings);
    // The address ends in a slash and so has no name: "picture" stands in and a stamp is added.
    const IntakeResult unnamed = intake.take(picture("http://h/d/", UrlPng, makePng()));
    ASSERT_EQ(unnamed.outcome, IntakeOutcome::PictureSaved) << unnamed.reason.toStdString();
    EXPECT_TRUE(unnamed.record.pictureName.startsWith(u"picture_")) << unnamed.record.pictureName.toStdString();
    EXPECT_TRUE(unnamed.record.pictureName.endsWith(u"_14-05-09.png")) << unnamed.record.pictureName.toStdString();
}

TEST_F(PictureIntakeTest, thumbnailPairRowIsResolvedAgainstTheReferrer)
{
    IntakeSettings settings = intake.settings();
    // In thumbnails mode the document's pair reference is used to build the pair row.
    settings.thumbnailsMode = true;
    intake.setSettings(settings);

    FetchedDocument d = picture("http://h/d/t/7.jpg", UrlJpeg, makeJpeg());
    d.pairReference = "view.html?id=7|2|0|0|0|*#http://h/d/p.html|";
    EXPECT_EQ(intake.take(d).pairRow, QByteArray("http://h/d/view.html?id=7|2|0|0|0|*#http://h/d/p.html|"));

    // Without a referrer there is nothing to resolve against, so the reference comes back as
    // given.
    d.referrer.clear();
    EXPECT_EQ(intake.take(d).pairRow, d.pairReference);

    d.referrer = "http://h/d/p.html";
    // Without a reference the default row from the referrer's directory is used, as when
    // thumbnails mode is off.
    d.pairReference.clear();
    EXPECT_EQ(intake.take(d).pairRow, QByteArray("http://h/d/*#bbb.html|"));
}

TEST_F(PictureIntakeTest, foldersOutsideThePicturesRootAreRefused)
{
    const QString outside = sandbox.path() + QStringLiteral("/elsewhere/");
    QDir().mkpath(outside);
    // The first path starts under the root and climbs out with "..", so the check must go by where
    // the path actually leads.
    for (const QString &folder : {root + QStringLiteral("/mypic/../../elsewhere/"), outside}) {
        IntakeSettings settings = intake.settings();
        settings.diskDirectory = folder;
        intake.setSettings(settings);
        const IntakeResult r = intake.take(picture("http://h/d/a.jpg", UrlJpeg, makeJpeg()));
        EXPECT_EQ(r.outcome, IntakeOutcome::PictureFailed);
        EXPECT_EQ(r.failure, IntakeFailure::Folder);
        EXPECT_TRUE(r.reason.contains(QStringLiteral("outside the pictures folder"))) << r.reason.toStdString();
    }
    // Neither refused folder received a file.
    EXPECT_TRUE(QDir(outside).entryList(QDir::Files).isEmpty());
}

TEST_F(PictureIntakeTest, anUnwritableFileFailsWithItsNameAndTheReason)
{
    IntakeSettings settings = intake.settings();
    // The "gone" folder is never made; the reason must name the full file path and the system's
    // error.
    settings.diskDirectory = root + QStringLiteral("/gone/");
    intake.setSettings(settings);
    const IntakeResult r = intake.take(picture("http://h/d/a.jpg", UrlJpeg, makeJpeg()));
    EXPECT_EQ(r.outcome, IntakeOutcome::PictureFailed);
    EXPECT_EQ(r.failure, IntakeFailure::Write);
    EXPECT_TRUE(r.reason.contains(root + QStringLiteral("/gone/a.jpg"))) << r.reason.toStdString();
    EXPECT_TRUE(r.reason.contains(QStringLiteral("No such file"), Qt::CaseInsensitive)) << r.reason.toStdString();
}

TEST_F(PictureIntakeTest, aFileCutShortOnDiskIsRemovedAndReported)
{
    // A file size limit stands in for a full disk: the write stops part way.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored so that going over the limit makes the write fail instead of ending the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // A 1000-byte limit on file size stands in for a full disk.
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const IntakeResult r = intake.take(picture("http://h/d/big.png", UrlPng, makePng(64, 64)));
    // The limit and the handler are put back before the checks, so nothing else the test writes is
    // limited.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(r.outcome, IntakeOutcome::PictureFailed);
    EXPECT_EQ(r.failure, IntakeFailure::Write);
    EXPECT_TRUE(r.reason.contains(QStringLiteral("big.png"))) << r.reason.toStdString();
    // The partly written file was removed.
    EXPECT_TRUE(savedFiles().isEmpty());
}

TEST_F(PictureIntakeTest, pagesAreOnlyReportedAsFetched)
{
    FetchedDocument page = picture("http://h/d/p.html", UrlPage, "<html></html>");
    // A non-zero curl result that would fail a picture.
    page.transfer.curlResult = 28; // a page keeps whatever arrived
    // A page is only reported as fetched; nothing goes into the picture folder.
    EXPECT_EQ(intake.take(page).outcome, IntakeOutcome::PageFetched);
    EXPECT_TRUE(savedFiles().isEmpty());
}

TEST(CrawlCountersIntake, takesFromTheCounterTheRequestWasQueuedIn)
{
    using End = CrawlCounters::End;
    struct Case
    {
        bool picture;
        End end;
        int pages, pictures, saved, failed, duplicates, refused, skipped;
    };
    const Case cases[] = {
        {false, End::PageRead, 1, 2, 0, 0, 0, 0, 0},
        {true, End::Saved, 2, 1, 1, 0, 0, 0, 0},
        {true, End::Failed, 2, 1, 0, 1, 0, 0, 0},
        // A page address that answered with a picture.
        {false, End::Saved, 1, 2, 1, 0, 0, 0, 0},
        {false, End::Failed, 1, 2, 0, 1, 0, 0, 0},
        {true, End::Duplicate, 2, 1, 0, 0, 1, 0, 0},
        {true, End::Refused, 2, 1, 0, 0, 0, 1, 0},
        {false, End::Skipped, 1, 2, 0, 0, 0, 0, 1},
    };
    for (const Case &c : cases) {
        CrawlCounters counters;
        // The first two values are taken as the waiting pages and pictures, as the cases' results
        // show; the rest start at zero.
        counters.restore({2, 2, 0, 0, 0});
        counters.addressEnded(c.picture, c.end);
        const SearchCounts &s = counters.values();
        // The case's index, from its position in the array, labels failed expectations.
        const int at = int(&c - cases);
        EXPECT_EQ(s.pagesWaiting, c.pages) << at;
        EXPECT_EQ(s.picturesWaiting, c.pictures) << at;
        EXPECT_EQ(s.picturesSaved, c.saved) << at;
        EXPECT_EQ(s.picturesFailed, c.failed) << at;
        EXPECT_EQ(s.picturesDuplicated, c.duplicates) << at;
        EXPECT_EQ(s.addressesRefused, c.refused) << at;
        EXPECT_EQ(s.addressesSkipped, c.skipped) << at;
    }

    // From zero, ending an address leaves the waiting counts at zero instead of going below.
    CrawlCounters empty;
    empty.addressEnded(false, End::PageRead);
    empty.addressEnded(true, End::Saved);
    EXPECT_EQ(empty.values().pagesWaiting, 0);
    EXPECT_EQ(empty.values().picturesWaiting, 0);
}

TEST(PictureIntakeSignal, handOnAnnouncesTheRecord)
{
    PictureIntake intake(testRules());
    // The spy records each pictureSaved emission; reading the record back needs PictureRecord to
    // be usable in a QVariant.
    QSignalSpy spy(&intake, &PictureIntake::pictureSaved);
    PictureRecord record;
    record.pictureName = QStringLiteral("a.jpg");
    intake.handOn(record);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<PictureRecord>().pictureName, QStringLiteral("a.jpg"));
}

TEST_F(PictureIntakeTest, aPictureGetsItsNameOnlyOnceRecordedAndARefusedRecordLeavesNoFile)
{
    // prepareDocument checks the body and writes it under a reserved hidden name; placePicture
    // then calls the recorder and gives the file its name.
    IntakeResult kept = prepareDocument(intake.config(), picture("http://h/d/a.jpg", UrlJpeg, makeJpeg()));
    ASSERT_EQ(kept.outcome, IntakeOutcome::PictureSaved);
    QStringList seenWhileRecording;
    ASSERT_TRUE(placePicture(kept, [&](const PictureRecord &record) {
        EXPECT_EQ(record.pictureName, QStringLiteral("a.jpg"));
        // Listed from inside the recorder, so this shows the folder while the record is being
        // written.
        seenWhileRecording = savedFiles();
    }));
    // While the record was written the file waited beside its name.
    EXPECT_EQ(seenWhileRecording, QStringList{".a.jpg.part"});
    EXPECT_EQ(savedFiles(), QStringList{"a.jpg"});

    IntakeResult refused = prepareDocument(intake.config(), picture("http://h/d/b.jpg", UrlJpeg, makeJpeg()));
    // The recorder's exception makes placePicture return false and turns the result into a write
    // failure carrying the exception's message; the hidden file is removed.
    EXPECT_FALSE(placePicture(refused, [](const PictureRecord &) { throw std::runtime_error("disk I/O error"); }));
    EXPECT_EQ(refused.outcome, IntakeOutcome::PictureFailed);
    EXPECT_EQ(refused.failure, IntakeFailure::Write);
    EXPECT_TRUE(refused.reason.contains(QStringLiteral("b.jpg: disk I/O error"))) << refused.reason.toStdString();
    EXPECT_EQ(savedFiles(), QStringList{"a.jpg"});
}

TEST_F(PictureIntakeTest, picturesOfOneNamePreparedTogetherReserveNamesOfTheirOwn)
{
    // Names are chosen on the workers now, before any of them is recorded.
    IntakeResult first = prepareDocument(intake.config(), picture("http://h/d/a.jpg", UrlJpeg, makeJpeg(8, 8)));
    // Prepared before either is placed: the second sees the first's ".part" as taken and reserves
    // "a(2).jpg".
    IntakeResult second = prepareDocument(intake.config(), picture("http://h/e/a.jpg", UrlJpeg, makeJpeg(9, 9)));
    ASSERT_EQ(first.outcome, IntakeOutcome::PictureSaved);
    ASSERT_EQ(second.outcome, IntakeOutcome::PictureSaved);
    EXPECT_EQ(first.record.pictureName, QStringLiteral("a.jpg"));
    EXPECT_EQ(second.record.pictureName, QStringLiteral("a(2).jpg"));
    EXPECT_EQ(savedFiles(), (QStringList{".a(2).jpg.part", ".a.jpg.part"}));
    // Recorded in the other order, each keeps the name it reserved.
    ASSERT_TRUE(placePicture(second, {}));
    ASSERT_TRUE(placePicture(first, {}));
    // Both names are now real files, so the third gets the next free number.
    IntakeResult third = prepareDocument(intake.config(), picture("http://h/f/a.jpg", UrlJpeg, makeJpeg(10, 10)));
    EXPECT_EQ(third.record.pictureName, QStringLiteral("a(3).jpg"));
    ASSERT_TRUE(placePicture(third, {}));
    EXPECT_EQ(savedFiles(), (QStringList{"a(2).jpg", "a(3).jpg", "a.jpg"}));
}

TEST(RecoverPictureFiles, finishesRecordedPicturesAndRemovesEveryOtherLeftover)
{
    Sandbox sandbox;
    const QString folder = sandbox.path() + QStringLiteral("/");
    // Each file holds its own name as its bytes, so the contents show afterwards which file ended
    // up where.
    for (const char *name : {".lumora-x1y2.part", ".a.jpg.part", ".b.jpg.part", ".c.jpg.part", "c.jpg", "d.jpg"})
        sandbox.writeFile(QString::fromLatin1(name), name);
    // The predicate tells which names are recorded. The part for recorded "a.jpg" becomes "a.jpg";
    // the part for "c.jpg" is dropped, since "c.jpg" already exists; unrecorded parts and the
    // stray temporary go; "d.jpg" is untouched.
    recoverPictureFiles(folder, [](const QString &name) { return name == u"a.jpg" || name == u"c.jpg"; });
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"a.jpg", "c.jpg", "d.jpg"}));
    EXPECT_EQ(sandbox.readFile(QStringLiteral("a.jpg")), ".a.jpg.part"); // the recorded one got its name
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c.jpg")), "c.jpg"); // an existing file is never replaced
}

// Both ways of writing a picture (an unnamed file linked under its name, or
// a named temporary file renamed) skip taken names, held ones included, and
// leave only the reserved ".N.part" with the bytes.
TEST(PictureFileReservation, bothWaysSkipTakenAndHeldNamesAndLeaveOnlyThePart)
{
    const QByteArray bytes("picture bytes");
    // The first writes straight under a reserved name; the second writes a temporary file first
    // and then reserves a name for it.
    const std::function<PictureFileResult(const QString &)> ways[] = {
        [&](const QString &folder) { return writeReservedPictureFile(folder, QStringLiteral("a.jpg"), bytes); },
        [&](const QString &folder) {
            const PictureFileResult temporary = writeTemporaryPictureFile(folder, bytes);
            return reservePictureName(folder, QStringLiteral("a.jpg"), temporary.path);
        },
    };
    for (const auto &write : ways) {
        Sandbox sandbox;
        const QString folder = sandbox.path() + QStringLiteral("/");
        // "a.jpg" is taken by a file and "a(2).jpg" is held by another picture's part, so
        // "a(3).jpg" is the first free name.
        sandbox.writeFile(QStringLiteral("a.jpg"), "taken");
        sandbox.writeFile(QStringLiteral(".a(2).jpg.part"), "held by another picture");
        const PictureFileResult result = write(folder);
        ASSERT_TRUE(result.written) << result.error.toStdString();
        EXPECT_EQ(result.fileName, QStringLiteral("a(3).jpg"));
        EXPECT_EQ(sandbox.readFile(QStringLiteral(".a(3).jpg.part")), bytes);
        // Besides the two files made beforehand, only the new part remains: no temporary file is
        // left behind.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{".a(2).jpg.part", ".a(3).jpg.part", "a.jpg"}));
    }
}

// A body the transport wrote into its file as it arrived is checked where
// it lies and kept byte for byte; whatever is not kept leaves nothing once
// its file is let go.
TEST_F(PictureIntakeTest, aStreamedBodyIsCheckedInItsFileAndOnlyAKeptOneStays)
{
    const QByteArray jpeg = makeJpeg(64, 48);
    // Past the size from which a body is mapped instead of read: comment
    // segments after the start marker, which decoders skip.
    QByteArray bigJpeg = jpeg.left(2);
    while (bigJpeg.size() < FileBytes::kMappedFrom)
        bigJpeg += QByteArray::fromHex("fffeffff") + QByteArray(0xffff - 2, 'c');
    // The rest of the real JPEG follows, so its picture data and end marker are intact.
    bigJpeg += jpeg.mid(2);
    QByteArray htmlPage = "<html><body>Not found</body></html>";
    htmlPage += QByteArray(300 - htmlPage.size(), ' ');
    struct Case
    {
        const char *name;
        UrlClass type;
        QByteArray body;
        qint64 declared;
        IntakeFailure failure;
    };
    // "cut.jpg" declares the full length, so its short body fails as a transfer; "big-cut.jpg"
    // declares -1, so only its missing end marker fails it, as content.
    const Case cases[] = {
        {"a.jpg", UrlJpeg, jpeg, jpeg.size(), IntakeFailure::None},
        {"big.jpg", UrlJpeg, bigJpeg, bigJpeg.size(), IntakeFailure::None},
        {"b.gif", UrlGif, makeGif(16, 16, 3), -1, IntakeFailure::None},
        {"c.avif", UrlAvif, fixturePicture("photo.avif"), -1, IntakeFailure::None},
        {"error.jpg", UrlJpeg, htmlPage, htmlPage.size(), IntakeFailure::Content},
        {"cut.jpg", UrlJpeg, jpeg.left(jpeg.size() / 2), jpeg.size(), IntakeFailure::Transfer},
        {"big-cut.jpg", UrlJpeg, bigJpeg.left(bigJpeg.size() - 100), -1, IntakeFailure::Content},
        {"empty.jpg", UrlJpeg, QByteArray(), 0, IntakeFailure::Content},
    };
    QStringList kept;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FetchedDocument document = picture(QByteArray("http://h/d/") + c.name, c.type, c.body);
        document.transfer.declaredLength = c.declared;
        // Every body reaches the intake only through the file streamed() wrote.
        IntakeResult r = prepareDocument(intake.config(), streamed(document));
        EXPECT_EQ(r.failure, c.failure) << r.reason.toStdString();
        if (c.failure != IntakeFailure::None)
            continue;
        EXPECT_EQ(r.record.size, c.body.size());
        // The digest taken from the file matches the one taken from the same bytes in memory.
        EXPECT_EQ(r.record.digest, pictureDigest(c.body));
        ASSERT_TRUE(placePicture(r, {}));
        EXPECT_EQ(fileBytes(QString::fromLatin1(c.name)), c.body);
        kept << QString::fromLatin1(c.name);
    }
    kept.sort();
    // Each refused case's document and result are dropped at the end of its iteration, so only the
    // kept pictures remain.
    EXPECT_EQ(savedFiles(), kept);
}

TEST_F(PictureIntakeTest, aStreamedBodyTheDiskTookNoMoreOfFailsAsAWriteNamingItsFile)
{
    FetchedDocument document = picture("http://h/d/big.png", UrlPng, makePng(64, 64));
    {
        // A file size limit stands in for a full disk: the write stops part way.
        FileSizeLimit full(1000);
        ASSERT_TRUE(full.active());
        document = streamed(document);
    }
    // The body file itself records that the write stopped part way.
    ASSERT_TRUE(document.bodyFile->failed());
    const IntakeResult r = prepareDocument(intake.config(), document);
    EXPECT_EQ(r.outcome, IntakeOutcome::PictureFailed);
    EXPECT_EQ(r.failure, IntakeFailure::Write);
    // The reason names the path of the file being written, taken from the address's name, before
    // the system's error.
    EXPECT_TRUE(r.reason.startsWith(QStringLiteral("Cannot write ") + root + QStringLiteral("/mypic/big.png: ")))
        << r.reason.toStdString();
    // Letting go of the body file removes what the failed write left.
    document.bodyFile.reset();
    EXPECT_TRUE(savedFiles().isEmpty());
}
