/*
 * Checks how files sent for viewing are named and written: file_name_from_header turns the
 * optional percent-encoded x-filename header into one file name, or "document.pdf" when nothing
 * usable is left; is_viewable_file_name accepts only a short list of extensions; and
 * write_for_viewing combines both with a content-type check to write the body under
 * root/kTempFolderName, returning either the written path or an error Response. The fixture gives
 * each test its own root and counts the files left in the target folder.
 */
#include "commands/file_name.h"
#include "commands/file_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace dc = domusvera::commands;
namespace fs = std::filesystem;

TEST(FileName, RulesTable) {
    struct Case {
        const char* name;
        std::optional<std::string> header;
        std::string expected;
    };
    // The raw header must be visible ASCII, with tab allowed, or the default name is used; after
    // decoding, the text must be valid UTF-8; slashes, backslashes, tabs and control characters
    // become '_'; and names that are only dots or blanks fall back to the default.
    const Case cases[] = {
        {"no header", std::nullopt, "document.pdf"},
        {"empty header", std::string(""), "document.pdf"},
        {"encoded slash", std::string("Lista%2003%2F2025.pdf"), "Lista 03_2025.pdf"},
        {"backslash", std::string("a%5Cb.csv"), "a_b.csv"},
        {"raw slash", std::string("../x.pdf"), ".._x.pdf"},
        {"Romanian letters", std::string("Chitan%C8%9B%C4%83.pdf"), "Chitanță.pdf"},
        {"not visible ASCII", std::string("Chitanță.pdf"), "document.pdf"},
        {"newline in header", std::string("a\nb.pdf"), "document.pdf"},
        {"tab accepted in the header, replaced in the name", std::string("a\tb.pdf"), "a_b.pdf"},
        {"decodes to invalid UTF-8", std::string("%FF%FE.pdf"), "document.pdf"},
        {"control character replaced", std::string("a%0Ab.pdf"), "a_b.pdf"},
        {"NUL replaced", std::string("a%00.pdf"), "a_.pdf"},
        {"dot-dot names the parent", std::string("%2E%2E"), "document.pdf"},
        {"dot names the folder", std::string("."), "document.pdf"},
        {"only blanks", std::string("%20%20"), "document.pdf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dc::file_name_from_header(c.header), c.expected) << c.name;
    }
}

// Only the last extension counts, case aside; a name that is only an extension, an empty
// extension, or trailing blanks are refused.
TEST(FileName, ViewableAllowList) {
    for (const char* ok : {"a.pdf", "A.PDF", "lista.XLSX", "x.csv", "x.xml", "x.txt", "a.b.pdf"})
        EXPECT_TRUE(dc::is_viewable_file_name(ok)) << ok;
    for (const char* refused : {"a.docx", "noextension", ".pdf", "a.", "a.pdf.exe", "a.pdf ", "a.desktop"})
        EXPECT_FALSE(dc::is_viewable_file_name(refused)) << refused;
}

class OpenBytesFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The root combines the random seed and the test name so that runs and tests do not share
        // a folder, and it is emptied before and after each test.
        root = fs::temp_directory_path() /
               ("dv-open-bytes-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // Builds a byte-body request, with or without the name header.
    static domusvera::ipc::Request raw(std::optional<std::string> name, std::string body) {
        domusvera::ipc::Request r;
        r.headers["content-type"] = "application/octet-stream";
        if (name) r.headers["x-filename"] = *name;
        r.body = std::move(body);
        return r;
    }
    // Gives 0 when the target folder was never created.
    std::size_t files_in_folder() const {
        const auto folder = root / dc::kTempFolderName;
        if (!fs::exists(folder)) return 0;
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
    fs::path root;
};

// The second write with the same name overwrites the first; the decoded name keeps the case of its
// extension, and only one file remains.
TEST_F(OpenBytesFolder, WritesAllowedTypeReplacingOlderFile) {
    ASSERT_TRUE(std::holds_alternative<fs::path>(dc::write_for_viewing(raw("Lista%2003.XLSX", "old"), root)));
    const auto result = dc::write_for_viewing(raw("Lista%2003.XLSX", "new"), root);
    ASSERT_TRUE(std::holds_alternative<fs::path>(result));
    const auto path = std::get<fs::path>(result);
    EXPECT_EQ(path, root / "domusvera-pdf" / "Lista 03.XLSX");
    std::ifstream in(path);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "new");
    EXPECT_EQ(files_in_folder(), 1u);
}

TEST_F(OpenBytesFolder, RefusedRequestsWriteNothing) {
    struct Case {
        const char* name;
        domusvera::ipc::Request request;
        int status;
        std::string text;
    };
    // A valid name with a JSON content type must be refused because of the body kind, not the
    // name.
    auto json = raw("a.pdf", "{}");
    json.headers["content-type"] = "application/json; charset=utf-8";
    // "..%2F..%2Fevil" decodes to "../../evil", and its slashes become '_', so it stays one name
    // inside the folder and then fails the extension check.
    const Case cases[] = {
        {"docx", raw("raport.docx", "x"), 400, "Tip de fișier nepermis."},
        {"no extension", raw("raport", "x"), 400, "Tip de fișier nepermis."},
        {"traversal stays in the folder and is refused by type", raw("..%2F..%2Fevil", "x"), 400,
         "Tip de fișier nepermis."},
        {"JSON instead of bytes", json, 400, "Fișierul trebuie trimis ca octeți."},
    };
    for (const auto& c : cases) {
        const auto result = dc::write_for_viewing(c.request, root);
        ASSERT_TRUE(std::holds_alternative<domusvera::ipc::Response>(result)) << c.name;
        const auto& response = std::get<domusvera::ipc::Response>(result);
        EXPECT_EQ(response.status, c.status) << c.name;
        EXPECT_EQ(response.body, c.text) << c.name;
    }
    EXPECT_EQ(files_in_folder(), 0u);
    // The traversal case also created nothing above the root.
    EXPECT_FALSE(fs::exists(root.parent_path() / "evil"));
}

// A folder with the file's name makes the write fail; the body starts with the fixed Romanian
// prefix, and the system's text follows it.
TEST_F(OpenBytesFolder, WriteFailureCarriesTheSystemText) {
    fs::create_directories(root / "domusvera-pdf" / "busy.pdf");  // a folder where the file should go
    const auto result = dc::write_for_viewing(raw("busy.pdf", "x"), root);
    ASSERT_TRUE(std::holds_alternative<domusvera::ipc::Response>(result));
    EXPECT_EQ(std::get<domusvera::ipc::Response>(result).body.rfind("Nu am putut scrie fișierul: ", 0), 0u);
}

// A regular file where the folder should be makes creating the folder fail; only a non-empty
// message is required.
TEST_F(OpenBytesFolder, FolderThatCannotBeCreatedGivesSystemText) {
    fs::create_directories(root);
    std::ofstream(root / "domusvera-pdf") << "a file in the way";
    const auto result = dc::write_for_viewing(raw("a.pdf", "x"), root);
    ASSERT_TRUE(std::holds_alternative<domusvera::ipc::Response>(result));
    EXPECT_FALSE(std::get<domusvera::ipc::Response>(result).body.empty());
}
