#include "records/DataFile.h"

#include "platform/FileOps.h"
#include "platform/Prompts.h"
#include "platform/RemovableMedia.h"
#include "records/DataFileCandidates.h"
#include "records/Globals.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <exception>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

namespace {
QString fileLabel(const QString &fileName) {
    return QStringLiteral("\"") + fileName + u'"';
}
} // namespace

DataFileContents ReadDataImage(const QByteArray &image, bool repairKlassen) {
    TDatenStream s(image);
    DataFileContents c;
    const int v = s.ReadWord();
    if (v < 1 || v > FileVersionCurrent)
        throw LqtError(QStringLiteral("Dateiversion ") + QString::number(v) +
                       QStringLiteral(" ist unbekannt (lesbar sind die Versionen 1 bis 12)."));
    c.FileVersion = v;
    c.Buchliste = TBuchliste(s, v);
    if (c.Buchliste.Count() > 0)
        c.ShortSignatureMode = c.Buchliste.Items(0)->Signatur.size() == 5;
    c.Schuelerliste = TSchuelerliste(s, v, repairKlassen);
    if (v >= 10)
        c.Sonderliste = TSoListe(s, v);
    if (v >= 2)
        c.LetzteVersetzung = s.ReadDate(v);
    if (v >= 12)
        c.NummerZaehler = s.ReadWord();
    return c;
}

bool IsCompleteDataImage(const QByteArray &image) {
    try {
        ReadDataImage(image);
        return true;
    } catch (const LqtError &) {
        return false;
    }
}

void InstallDataContents(TGlobals &g, DataFileContents &&c) {
    g.FileVersion = c.FileVersion;
    if (c.ShortSignatureMode)
        g.ShortSignatureMode = *c.ShortSignatureMode;
    g.SetNummernFormate();
    g.Buchliste = std::move(c.Buchliste);
    g.SortBuchliste();
    g.Schuelerliste = std::move(c.Schuelerliste); // put in number order when read
    g.Sonderliste = std::move(c.Sonderliste);
    g.LetzteVersetzung = c.LetzteVersetzung;
    quint16 z = c.NummerZaehler;
    if (qint16(z) < 0)
        z = g.Schuelerliste.MaxNummer();
    g.NummerZaehler = z;
}

void LoadDataFile(TGlobals &g, const QString &fileName, FileOps &ops, bool repairKlassen,
                  ContentStamp *read) {
    const std::optional<QByteArray> image = ops.readAll(fileName);
    if (!image)
        throw LqtError(QStringLiteral("Die Datei ") + fileLabel(fileName) +
                       QStringLiteral(" kann nicht geöffnet werden."));
    if (read)
        *read = ContentStamp::of(*image);
    DataFileContents c;
    try {
        c = ReadDataImage(*image, repairKlassen);
    } catch (const EStreamReadError &) {
        throw LqtError(QStringLiteral("Die Datei ") + fileLabel(fileName) +
                       QStringLiteral(" ist beschädigt oder unvollständig und kann nicht gelesen "
                                      "werden."));
    } catch (const LqtError &e) {
        throw LqtError(QStringLiteral("Die Datei ") + fileLabel(fileName) +
                       QStringLiteral(" kann nicht gelesen werden: ") + e.message());
    }
    InstallDataContents(g, std::move(c));
}

void WriteBookSets(const TBuchliste &list, TDatenStream &s, int writers) {
    const int n = list.Count();
    const qint64 copies = list.ExemplarCount();
    writers = int(std::clamp<qint64>(std::min<qint64>(writers, n), 1, 64));
    // Runs of sets with about equal numbers of copies, one for each writer.
    std::vector<int> first{0};
    qint64 done = 0;
    for (int i = 0; i + 1 < n && int(first.size()) < writers; ++i) {
        done += list.Items(i)->Exemplare.Count();
        if (done * writers >= copies * qint64(first.size()))
            first.push_back(i + 1);
    }
    first.push_back(n);
    const int runs = int(first.size()) - 1;
    const auto writeRun = [&](int k, TDatenStream &out) {
        for (int i = first[size_t(k)]; i < first[size_t(k) + 1]; ++i)
            list.Items(i)->SaveToStream(out);
    };

    s.WriteInteger(qint32(n));
    // The other threads only read the records; this one waits for them all.
    // Their buffers are kept for the next image (fresh room costs a page
    // fault every 4 KB).
    thread_local std::vector<QByteArray> spare;
    std::vector<QByteArray> parts(static_cast<size_t>(runs));
    for (size_t k = 1; k < parts.size() && k < spare.size(); ++k)
        parts[k] = std::move(spare[k]);
    std::vector<std::exception_ptr> errors(parts.size());
    int started = 1;
    {
        std::vector<std::thread> threads;
        struct JoinAll {
            std::vector<std::thread> &t;
            ~JoinAll() {
                for (auto &th : t)
                    th.join();
            }
        } joinAll{threads}; // also when writing the first run fails
        try {
            for (int k = 1; k < runs; ++k) {
                threads.emplace_back([&, k] {
                    try {
                        TDatenStream out = TDatenStream::Reusing(std::move(parts[size_t(k)]));
                        out.Reserve(qsizetype(first[size_t(k) + 1] - first[size_t(k)]) * 96 +
                                    qsizetype(copies / runs) * 16);
                        writeRun(k, out);
                        parts[size_t(k)] = out.Data();
                    } catch (...) {
                        errors[size_t(k)] = std::current_exception();
                    }
                });
                ++started;
            }
        } catch (const std::system_error &) {
            // No further thread: this one writes the remaining runs itself.
        }
        writeRun(0, s);
    } // every writer has ended here
    for (int k = 1; k < runs; ++k) {
        if (k >= started) {
            writeRun(k, s);
            continue;
        }
        if (errors[size_t(k)])
            std::rethrow_exception(errors[size_t(k)]);
        const QByteArray &part = parts[size_t(k)];
        std::memcpy(s.Room(part.size()), part.constData(), size_t(part.size()));
    }
    spare = std::move(parts);
}

QByteArray BuildDataImage(const TGlobals &g) {
    // The room of the last image serves the next one once it is written and
    // let go: a large new buffer costs the system a fresh page for every 4 KB.
    thread_local QByteArray lastImage;
    if (!lastImage.isDetached())
        lastImage = QByteArray();
    TDatenStream s = TDatenStream::Reusing(std::move(lastImage));
    // One buffer for the whole image: about 16 bytes a copy, the rest is small.
    const int copies = g.Buchliste.ExemplarCount();
    s.Reserve(64 + qsizetype(copies) * 16 + g.Buchliste.Count() * 96 +
              g.Schuelerliste.Count() * 64 + g.Sonderliste.Count() * 40);
    s.WriteWord(FileVersionCurrent);
    // A large library is written by a few threads: 50,000 copies or more each.
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    WriteBookSets(g.Buchliste, s, std::min({cores, copies / 50000, 8}));
    g.Schuelerliste.SaveToStream(s);
    g.Sonderliste.SaveToStream(s);
    s.WriteDate(g.LetzteVersetzung);
    s.WriteWord(g.NummerZaehlerAus ? quint16(65535) : g.NummerZaehler);
    lastImage = s.Data();
    return lastImage;
}

bool SaveDataFile(TGlobals &g, const QString &fileName, FileOps &ops, Prompts *prompts,
                  const RemovableMedia *media, const DataFileCommit &commit, SaveNotes *notes) {
    g.SaveImage.reset();
    const QByteArray image = BuildDataImage(g);
    // What is written, told by its hash: worked out beside the writing for a
    // large library (the future waits for it when it goes).
    std::future<quint64> hashing;
    constexpr qsizetype kHashBesideBytes = 1 << 20;
    if (notes && image.size() >= kHashBesideBytes) {
        try {
            hashing = std::async(std::launch::async, [&image] { return ContentHash(image); });
        } catch (const std::system_error &) {
            // worked out here below
        }
    }
    if (notes)
        *notes = SaveNotes();
    // Through a symbolic link the new file is written beside its target.
    const QString target = FollowLinks(fileName);
    const QString neu = target + NewFileSuffix();
    // Another program's save of this file is done within moments.
    constexpr int kWaitForOtherSaveMs = 2000;
    bool busy = false;
    bool ok = WriteWorkingFile(ops, neu, image, kWaitForOtherSaveMs, &busy);
    if (!ok && busy) {
        const QString aside = FreeAsideName(ops, neu, QStringLiteral("gefunden"));
        if (ops.rename(neu, aside) && ops.syncFolder(aside)) {
            if (notes)
                notes->keptAside = aside;
            ok = WriteWorkingFile(ops, neu, image, 0);
        }
    }
    if (ok && notes) {
        // A rename keeps the file's number and last-write time.
        notes->written =
            ContentStamp{true, qsizetype(image.size()),
                         hashing.valid() ? hashing.get() : ContentHash(image), ops.identity(neu)};
    }
    if (ok) {
        if (commit) {
            ops.copyIdentity(target, neu);
            ok = commit(neu); // it flushes the folder itself
        } else {
            ok = PutInPlace(ops, neu, target);
        }
        if (!ok)
            ops.remove(neu);
    }
    if (!ok) {
        if (prompts)
            prompts->message({QStringLiteral("Fehler beim Speichern!"), QString(), MsgIcon::None,
                              MsgButtons::Ok, MsgButton::None});
        return false;
    }
    if (media && media->isOnDriveA(fileName))
        g.SaveImage = std::make_unique<TDatenStream>(image);
    return true;
}

bool VerifyDataFile(TGlobals &g, const QString &fileName, bool verify, FileOps &ops) {
    std::unique_ptr<TDatenStream> image = std::move(g.SaveImage);
    if (!verify)
        return true;
    if (!ops.exists(fileName))
        throw LqtError(QStringLiteral("Die Datei ") + fileLabel(fileName) +
                       QStringLiteral(" kann nicht geöffnet werden."));
    const std::optional<QByteArray> data = ops.readAll(fileName);
    if (!data || !image)
        return false;
    const QByteArray &want = image->Data();
    return data->size() >= want.size() && data->startsWith(want);
}
