// Makes the schema template at build time: runs the database's own create on a new file, in the transaction that
// records its version as an open does, switches it to WAL mode as an open does, and writes the file's bytes, packed
// (data/database/schema_template_packing.h), into a C++ source for writeSchemaTemplate()
// (data/database/schema_template.h).
//
//   tvl_make_schema_template <output.cpp>

#include "data/database/schema_template_packing.h"
#include "data/database/tvl_database.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>

namespace {

QByteArray madeSchema() {
    QTemporaryDir dir;
    if (!dir.isValid()) throw tvl::StateError(QStringLiteral("No temporary folder: ") + dir.errorString());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("template.sqlite"));
    {
        const tvl::TvlDatabase tables;  // touches no disk: only its table descriptions are used
        const std::unique_ptr<tvl::Connection> c = tvl::Connection::open(path);
        c->transaction([&] {
            tables.createSchema(*c);
            c->customStatement(QStringLiteral("PRAGMA user_version = %1").arg(tvl::TvlDatabase::kSchemaVersion));
        });
        // Recorded in the header as in WAL mode, as every open leaves a file: a new file then starts in it, instead
        // of the open's first write being the switch, a transaction of its own through a rollback journal.
        c->customSelect(QStringLiteral("PRAGMA journal_mode = WAL"));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw tvl::StateError(file.errorString());
    return file.readAll();
}

QByteArray sourceFor(const QByteArray& file) {
    const QByteArray packed = tvl::packSchemaTemplate(file);
    if (tvl::unpackSchemaTemplate(reinterpret_cast<const unsigned char*>(packed.constData()), packed.size(),
                                  file.size()) != file) {
        throw tvl::StateError(QStringLiteral("The packed template does not unpack to the file"));
    }
    QByteArray out;
    out += "// Made by tools/schema_template at build time from the database's own create. Not to be edited.\n"
           "#include \"data/database/schema_template.h\"\n"
           "#include \"data/database/schema_template_packing.h\"\n\n"
           "namespace tvl {\nnamespace {\nconst unsigned char kPacked[] = {";
    for (qsizetype i = 0; i < packed.size(); ++i) {
        if (i % 24 == 0) out += "\n   ";
        out += ' ';
        out += QByteArray::number(static_cast<unsigned char>(packed[i]));
        out += ',';
    }
    out += "\n};\nconstexpr qsizetype kFileSize = " + QByteArray::number(file.size()) + ";\n}  // namespace\n\n"
           "bool writeSchemaTemplate(QIODevice& out) {\n"
           "    return writeUnpackedSchemaTemplate(kPacked, static_cast<qsizetype>(sizeof kPacked), kFileSize, out);\n"
           "}\n\n"
           "}  // namespace tvl\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.cpp>\n", argv[0]);
        return 2;
    }
    try {
        const QByteArray source = sourceFor(madeSchema());
        QSaveFile out(QString::fromLocal8Bit(argv[1]));
        if (!out.open(QIODevice::WriteOnly) || out.write(source) != source.size() || !out.commit()) {
            std::fprintf(stderr, "could not write %s: %s\n", argv[1], qPrintable(out.errorString()));
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "could not make the schema template: %s\n", e.what());
        return 1;
    }
    return 0;
}
