// The personal certificate store: certificate files parsed with OpenSSL, and the folder store on
// PEM, DER, broken, oversized and unreadable files that the test makes.
#include "platform/CertificateStore.h"

#include "tests/support/CertificateMaker.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <sys/stat.h>

#include <fstream>
#include <random>

namespace tembrel {
namespace {

using test::CertificateSpec;
using test::MakeCertificateDer;
using test::MakeCertificatePem;

CertificateSpec Named(const std::string& issuer, const std::string& subject) {
    CertificateSpec spec;
    spec.issuer = {{"CN", issuer}};
    spec.subject = {{"CN", subject}};
    return spec;
}

std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::vector<Certificate> Parse(const std::string& bytes) { return ParseCertificateFile(bytes); }

TEST(CertificateFileTest, PemFileGivesEveryCertificateInOrder) {
    const std::string pem = MakeCertificatePem(Named("Radius CA", "alice")) + MakeCertificatePem(Named("Other CA", "bob"));
    const auto certificates = Parse(pem);
    ASSERT_EQ(certificates.size(), 2u);
    EXPECT_EQ(certificates[0].issuerName, "Radius CA");
    EXPECT_EQ(certificates[0].subjectName, "alice");
    EXPECT_EQ(certificates[1].issuerName, "Other CA");
    EXPECT_EQ(certificates[1].subjectName, "bob");
    EXPECT_EQ(ParseCertificateFile(pem, 1).size(), 1u);
}

TEST(CertificateFileTest, DerFileGivesItsCertificateAndTheThumbprintIsTheSha1OfItsBytes) {
    const std::vector<uint8_t> der = MakeCertificateDer(Named("Radius CA", "alice"));
    ASSERT_FALSE(der.empty());
    const auto certificates = Parse(AsText(der));
    ASSERT_EQ(certificates.size(), 1u);
    EXPECT_EQ(certificates[0].der, der);
    CertificateHash expected{};
    unsigned int length = 0;
    ASSERT_EQ(EVP_Digest(der.data(), der.size(), expected.data(), &length, EVP_sha1(), nullptr), 1);
    EXPECT_EQ(certificates[0].sha1, expected);
}

TEST(CertificateFileTest, ADerCertificateWithThePemMarkerInItsNameIsStillRead) {
    const auto certificates = Parse(AsText(MakeCertificateDer(Named("-----BEGIN CA", "alice"))));
    ASSERT_EQ(certificates.size(), 1u);
    EXPECT_EQ(certificates[0].issuerName, "-----BEGIN CA");
}

TEST(CertificateFileTest, KeysAndTextAroundPemCertificatesArePassedOver) {
    const std::string pem = "Certificate:\n    Data: (as a text dump writes it)\n" +
                            MakeCertificatePem(Named("A", "a")) +
                            "-----BEGIN PRIVATE KEY-----\nMC4CAQAwBQYDK2VwBCIEIA==\n-----END PRIVATE KEY-----\n" +
                            MakeCertificatePem(Named("B", "b"));
    const auto certificates = Parse(pem);
    ASSERT_EQ(certificates.size(), 2u);
    EXPECT_EQ(certificates[1].issuerName, "B");
}

TEST(CertificateFileTest, BrokenBytesGiveNothingAndADamagedPemCertificateEndsItsFile) {
    const std::vector<uint8_t> der = MakeCertificateDer(Named("A", "a"));
    std::string flipped = MakeCertificatePem(Named("B", "b"));
    flipped[flipped.find('\n') + 10] = '*';  // not base64
    const struct {
        const char* what;
        std::string bytes;
        std::size_t count;
    } rows[] = {
        {"empty", "", 0},
        {"text", "not a certificate at all\n", 0},
        {"empty PEM block", "-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n", 0},
        {"PEM with bad base64", flipped, 0},
        {"truncated DER", AsText(der).substr(0, der.size() / 2), 0},
        {"DER header only", AsText(der).substr(0, 4), 0},
        {"good then damaged then good", MakeCertificatePem(Named("A", "a")) + flipped + MakeCertificatePem(Named("C", "c")), 1},
        {"PEM cut in the middle", MakeCertificatePem(Named("A", "a")).substr(0, 200), 0},
    };
    for (const auto& row : rows) EXPECT_EQ(Parse(row.bytes).size(), row.count) << row.what;

    std::mt19937 random(7);
    for (int i = 0; i < 50; ++i) {
        std::string noise(static_cast<std::size_t>(random() % 600), '\0');
        for (char& c : noise) c = static_cast<char>(random());
        EXPECT_TRUE(Parse(noise).empty());
    }
}

TEST(CertificateFileTest, FieldsAsStored) {
    CertificateSpec v3 = Named("Radius CA", "alice");
    v3.serial = {0x12, 0x34};
    v3.notBefore = "20070105000000Z";
    v3.notAfter = "20080105235959Z";
    CertificateSpec v1 = Named("Radius CA", "bob");
    v1.version = 0;
    v1.serial = {0x80, 0x01};  // the DER integer needs a sign byte: 00 80 01
    v1.notAfter = "20510301120000Z";
    const auto certificates = Parse(MakeCertificatePem(v3) + MakeCertificatePem(v1));
    ASSERT_EQ(certificates.size(), 2u);

    const Certificate& c3 = certificates[0];
    EXPECT_EQ(c3.version, 2);
    EXPECT_EQ(c3.serialNumber, (std::vector<uint8_t>{0x34, 0x12}));
    EXPECT_EQ(c3.signatureAlgorithm, "1.2.840.10045.4.3.2");  // ecdsa-with-SHA256
    EXPECT_EQ(c3.publicKeyAlgorithm, "1.2.840.10045.2.1");    // id-ecPublicKey
    ASSERT_EQ(c3.publicKey.size(), 65u);                      // uncompressed P-256 point
    EXPECT_EQ(c3.publicKey[0], 0x04);
    EXPECT_EQ(c3.notBefore.year, 2007);
    EXPECT_EQ(c3.notBefore.month, 1);
    EXPECT_EQ(c3.notBefore.day, 5);
    EXPECT_EQ(c3.notAfter.year, 2008);
    EXPECT_EQ(c3.notAfter.month, 1);
    EXPECT_EQ(c3.notAfter.day, 5);
    EXPECT_EQ(c3.notAfter.hour, 23);
    EXPECT_EQ(c3.notAfter.minute, 59);
    EXPECT_EQ(c3.notAfter.second, 59);

    const Certificate& c1 = certificates[1];
    EXPECT_EQ(c1.version, 0);
    EXPECT_EQ(c1.serialNumber, (std::vector<uint8_t>{0x01, 0x80, 0x00}));
    EXPECT_EQ(c1.notAfter.year, 2051);
    EXPECT_EQ(c1.notAfter.month, 3);
    EXPECT_EQ(c1.notAfter.day, 1);
}

TEST(CertificateFileTest, SimpleDisplayNameIsCommonNameElseUnitElseOrganisationElseEmail) {
    std::string twoByte;  // 300 x U+00E9, 600 bytes
    for (int i = 0; i < 300; ++i) twoByte += "\xC3\xA9";
    const struct {
        const char* what;
        test::NameEntries issuer;
        std::string altEmail;
        std::string expected;
    } rows[] = {
        {"all", {{"O", "Orvix"}, {"OU", "Radius"}, {"CN", "Orvix CA"}, {"emailAddress", "ca@orvix.example"}}, "", "Orvix CA"},
        {"unit", {{"C", "DE"}, {"O", "Orvix"}, {"OU", "Radius"}}, "", "Radius"},
        {"organisation", {{"C", "DE"}, {"O", "Orvix"}}, "", "Orvix"},
        {"e-mail attribute", {{"C", "DE"}, {"emailAddress", "ca@orvix.example"}}, "", "ca@orvix.example"},
        {"non-ASCII", {{"CN", "Zertifizierungsstelle M\xC3\xBCnchen"}}, "", "Zertifizierungsstelle M\xC3\xBCnchen"},
        {"control characters", {{"CN", "Line\nbreak\tand\x7F"}}, "", "Line?break?and?"},
        {"none", {{"C", "DE"}}, "", ""},
    };
    for (const auto& row : rows) {
        CertificateSpec spec;
        spec.issuer = row.issuer;
        const auto certificates = Parse(MakeCertificatePem(spec));
        ASSERT_EQ(certificates.size(), 1u) << row.what;
        EXPECT_EQ(certificates[0].issuerName, row.expected) << row.what;
    }

    CertificateSpec byAltName;
    byAltName.subject = {{"C", "DE"}};
    byAltName.subjectAltEmail = "alice@orvix.example";
    const auto alt = Parse(MakeCertificatePem(byAltName));
    ASSERT_EQ(alt.size(), 1u);
    EXPECT_EQ(alt[0].subjectName, "alice@orvix.example");

    // A long name is cut to the display limit on a character boundary.
    CertificateSpec longSpec;
    longSpec.issuer = {{"O", twoByte}};
    const auto cut = Parse(MakeCertificatePem(longSpec));
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].issuerName, twoByte.substr(0, 398));
}

class FolderStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("tembrel-certificates-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(folder / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<std::string> subjects() const {
        std::vector<std::string> names;
        for (const auto& c : MakeFolderCertificateStore(folder)->certificates()) names.push_back(c.subjectName);
        return names;
    }

    std::filesystem::path folder;
};

TEST_F(FolderStoreTest, FilesInNameOrderSkippingBrokenOversizedAndUnreadableOnes) {
    write("b-user.der", AsText(MakeCertificateDer(Named("CA", "der"))));
    write("a-chain.pem", MakeCertificatePem(Named("CA", "pem 1")) + MakeCertificatePem(Named("CA", "pem 2")));
    write("c-broken.pem", "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");
    // A good certificate after more padding than a file may hold.
    write("d-oversized.pem", std::string(kMaxCertificateFileBytes, '#') + "\n" + MakeCertificatePem(Named("CA", "big")));
    write("e-readme.txt", "Put your certificates here.\n");
    std::filesystem::create_directory(folder / "f-folder.pem");
    write("f-folder.pem/inner.pem", MakeCertificatePem(Named("CA", "nested")));
    ASSERT_EQ(::mkfifo((folder / "g-fifo.pem").c_str(), 0600), 0);
    std::filesystem::create_symlink(folder / "missing.pem", folder / "h-dangling.pem");
    std::filesystem::create_symlink("/dev/zero", folder / "i-zero.der");
    write("Z-upper.pem", MakeCertificatePem(Named("CA", "upper")));  // byte order: upper case first

    EXPECT_EQ(subjects(), (std::vector<std::string>{"upper", "pem 1", "pem 2", "der"}));
}

TEST_F(FolderStoreTest, AFileAtTheSizeLimitIsRead) {
    const std::string pem = MakeCertificatePem(Named("CA", "edge"));
    write("edge.pem", std::string(kMaxCertificateFileBytes - pem.size() - 1, '#') + "\n" + pem);
    ASSERT_EQ(std::filesystem::file_size(folder / "edge.pem"), kMaxCertificateFileBytes);
    EXPECT_EQ(subjects(), std::vector<std::string>{"edge"});
}

TEST_F(FolderStoreTest, ReadAfreshOnEachCallAndEmptyWithoutTheFolder) {
    const auto store = MakeFolderCertificateStore(folder);
    EXPECT_TRUE(store->certificates().empty());
    write("new.pem", MakeCertificatePem(Named("CA", "added later")));
    ASSERT_EQ(store->certificates().size(), 1u);
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(store->certificates().empty());
    EXPECT_TRUE(MakeFolderCertificateStore("/nonexistent/certificates")->certificates().empty());
}

TEST_F(FolderStoreTest, TheNumberOfCertificatesIsBounded) {
    const std::string one = MakeCertificatePem(Named("CA", "many"));
    std::string bundle;
    for (std::size_t i = 0; i < kMaxCertificates / 2 + 1; ++i) bundle += one;
    write("1.pem", bundle);
    write("2.pem", bundle);
    EXPECT_EQ(subjects().size(), kMaxCertificates);
}

// Beyond the file limit the first files by name are read, whatever order the folder lists them in,
// and the store says how many it left out.
TEST_F(FolderStoreTest, OfManyFilesTheFirstByNameAreRead) {
    for (int i = 0; i < 10000; ++i) write("x-" + std::to_string(i), "");
    std::vector<std::string> expected;
    for (int i = 10; i < 30; ++i) {
        const std::string name = "a" + std::to_string(i);
        write(name + ".pem", MakeCertificatePem(Named("CA", name)));
        expected.push_back(name);
    }
    EXPECT_EQ(subjects(), expected);
    EXPECT_EQ(MakeFolderCertificateStore(folder)->filesLeftOut(), 10020 - kMaxCertificateFiles);
}

}  // namespace
}  // namespace tembrel
