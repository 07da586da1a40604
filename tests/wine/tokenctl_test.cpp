// The provisioning tool end to end, run as the user runs it: what it does to the token is read
// back through the store and through UTSecDll.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <sstream>
#include <string>

#include "frame/win_handles.h"
#include "support/edition_under_test.h"
#include "support/run_program.h"
#include "support/token_fixture.h"
#include "token/provision/provider_registration.h"
#include "token/store/token_store.h"
#include "token/utsecdll/UTSecDll.h"

namespace vemo::test {
namespace {

using token::TokenImage;

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Runs tokenctl with `arguments`; paths in them are quoted by the caller.
ProgramRun Tokenctl(const std::string& arguments) {
    return RunProgram(ProgramDirectory() + L"\\tokenctl.exe", Widen(arguments));
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }
std::string Fixture(const std::string& name) { return Quoted(FixturePath(name)); }

TokenImage LoadedToken() {
    TokenImage image;
    EXPECT_EQ(token::LoadToken(image), token::TokenState::Present);
    return image;
}

#define EXPECT_RUN(run, code, text)                                        \
    do {                                                                   \
        const ProgramRun result_ = (run);                                  \
        EXPECT_EQ(result_.exitCode, code) << result_.output;               \
        EXPECT_NE(result_.output.find(text), std::string::npos) << result_.output; \
    } while (0)

class TokenctlTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Tokenctl("create").exitCode, 0); }
    ScopedTokenStore store;
};

TEST(Tokenctl, PlugInAndOut) {
    ScopedTokenStore store;
    EXPECT_RUN(Tokenctl("list"), 3, "no token is plugged in");
    EXPECT_RUN(Tokenctl("add-empty x"), 3, "tokenctl create");
    EXPECT_RUN(Tokenctl("create"), 0, "token plugged in");
    EXPECT_TRUE(FileExists(store.path()));
    EXPECT_RUN(Tokenctl("create"), 1, "already plugged in");
    EXPECT_RUN(Tokenctl("list"), 0, "no containers");
    EXPECT_RUN(Tokenctl("remove"), 0, "unplugged");
    EXPECT_FALSE(FileExists(store.path()));
    EXPECT_RUN(Tokenctl("remove"), 0, "unplugged");
}

TEST(Tokenctl, StoreOptionNamesTheTokenFile) {
    ScopedTokenStore store;
    ScopedTokenStore other;  // its variable is the one in force now; the first file is named on the command line
    EXPECT_RUN(Tokenctl("--store " + Quoted(store.path()) + " create"), 0, store.path());
    EXPECT_TRUE(FileExists(store.path()));
    EXPECT_FALSE(FileExists(other.path()));
    EXPECT_RUN(Tokenctl("list --store " + Quoted(store.path())), 0, "no containers");
}

TEST(Tokenctl, UsageErrors) {
    ScopedTokenStore store;
    EXPECT_RUN(Tokenctl(""), 2, "no command");
    EXPECT_RUN(Tokenctl("frobnicate"), 2, "unknown command");
    EXPECT_RUN(Tokenctl("help"), 0, "add-pfx <file>");
    EXPECT_RUN(Tokenctl("create extra"), 2, "unknown command or wrong arguments");
    EXPECT_RUN(Tokenctl("add-pfx a.pfx --colour red"), 2, "unknown option --colour");
    EXPECT_RUN(Tokenctl("add-pfx a.pfx --password"), 2, "--password needs a value");
    EXPECT_RUN(Tokenctl("add-key only-one-file"), 2, "a key file and a certificate file");
    EXPECT_RUN(Tokenctl("add-key k c --spec both"), 2, "--spec is exchange or signature");
    EXPECT_RUN(Tokenctl("add-pseudo *other*"), 2, "*default* or *defalut*");
    EXPECT_RUN(Tokenctl("fail UTEnumCtn"), 2, "a fault point and a code");
    EXPECT_RUN(Tokenctl("fail Nowhere 1"), 2, "UTGenRandomNumber");
    EXPECT_RUN(Tokenctl("fail UTEnumCtn 12x"), 2, "not a 32-bit number");
    EXPECT_RUN(Tokenctl("fail UTEnumCtn 0x100000000"), 2, "not a 32-bit number");
    EXPECT_RUN(Tokenctl("--store"), 2, "--store needs a path");
}

TEST_F(TokenctlTest, AddPfxThenListAndEnumerate) {
    EXPECT_RUN(Tokenctl("add-pseudo *default*"), 0, "added container 1: *default*");
    EXPECT_RUN(Tokenctl("add-pfx " + Fixture("user1024.pfx") + " --password test"), 0,
               "added container 2: Vemo User 1024");

    const ProgramRun list = Tokenctl("list");
    EXPECT_EQ(list.exitCode, 0);
    for (const char* line : {"container 1: *default*\n  key: none\n  certificate: none\n",
                             "container 2: Vemo User 1024\n  key: exchange, RSA 1024 bits\n",
                             "CN=Vemo User 1024", "serial: 3A1B2C3D4E5F60718293A4B5C6D7E8F9\n"}) {
        EXPECT_NE(list.output.find(line), std::string::npos) << line << "\n" << list.output;
    }

    // What the token library sees.
    uint32_t count = 0, keySpec = 0;
    ASSERT_EQ(UTEnumCtn(2, 0, &count, &keySpec), UT_OK);
    EXPECT_EQ(count, 2u);
    EXPECT_STREQ(UTGetCurCtnName(), "Vemo User 1024");
    UT_CERT_RECORD record{};
    ASSERT_EQ(UTGetCurCert(&record), UT_OK);
    EXPECT_EQ(std::vector<uint8_t>(record.der, record.der + record.length), FixtureBytes("user1024.crt.der"));
    EXPECT_TRUE(SignsForItsCertificate(LoadedToken().containers[1]));
}

TEST_F(TokenctlTest, AddPfxVariants) {
    EXPECT_RUN(Tokenctl("add-pfx " + Fixture("user1024-nopass.pfx") + " --name nopass --spec signature"), 0,
               "added container 1: nopass");
    // A PFX that also holds its issuer: the container gets the certificate of the key.
    EXPECT_RUN(Tokenctl("add-pfx " + Fixture("user2048-chain.pfx") + " --password test"), 0,
               "added container 2: Vemo User 2048");
    EXPECT_RUN(Tokenctl("list"), 0, "key: signature, RSA 1024 bits");

    const TokenImage image = LoadedToken();
    ASSERT_EQ(image.containers.size(), 2u);
    EXPECT_EQ(image.containers[0].keySpec, token::kKeySignature);
    EXPECT_EQ(image.containers[1].certificate, FixtureBytes("user2048.crt.der"));
    for (const token::Container& container : image.containers) EXPECT_TRUE(SignsForItsCertificate(container));
}

TEST_F(TokenctlTest, RefusedImportsLeaveTheTokenAsItWas) {
    ASSERT_EQ(Tokenctl("add-pfx " + Fixture("user1024.pfx") + " --password test").exitCode, 0);
    const std::string before = ReadFileBytes(store.path());

    EXPECT_RUN(Tokenctl("add-pfx " + Fixture("user1024.pfx") + " --password wrong --name other"), 1,
               "wrong password");
    EXPECT_RUN(Tokenctl("add-pfx " + Fixture("user1024.crt.der")), 1, "cannot read the PFX file");
    EXPECT_RUN(Tokenctl("add-pfx " + Fixture("user1024.pfx") + " --password test"), 1,
               "already holds a container named \"Vemo User 1024\"");
    EXPECT_RUN(Tokenctl("add-pfx " + Fixture("no-such.pfx")), 1, "cannot open");
    EXPECT_RUN(Tokenctl("add-key " + Fixture("plain.key.pem") + " " + Fixture("user1024.crt.pem") + " --name x"), 1,
               "public key differs");
    EXPECT_RUN(Tokenctl("add-key " + Fixture("user1024.crt.pem") + " " + Fixture("user1024.crt.pem")), 1,
               "\"CERTIFICATE\" is not an RSA private key");
    EXPECT_RUN(Tokenctl("add-key " + Fixture("user1024.key.pem") + " " + Fixture("user1024.key.pem")), 1,
               "certificate: not a certificate");
    EXPECT_RUN(Tokenctl("add-key " + Fixture("user1024.pub.der") + " " + Fixture("user1024.crt.der")), 1,
               "not an RSA private key");

    EXPECT_EQ(ReadFileBytes(store.path()), before);
}

// Keys whose numbers the platform's PFX import garbles under Wine (tests/fixtures/README.md): the
// container holds a key that signs, rebuilt where the import kept its primes, or there is none.
TEST_F(TokenctlTest, KeysThePfxImportDamagesAreRebuiltOrRefused) {
    const struct {
        std::string command;
        int exitCode;
        const char* output;
    } rows[] = {
        {"add-pfx " + Fixture("pfx-import/short-exponent1.pfx") + " --password test", 0, "added container 1"},
        {"add-pfx " + Fixture("pfx-import/short-exponent2.pfx") + " --password test", 0, "added container 2"},
        {"add-pfx " + Fixture("pfx-import/short-coefficient.pfx") + " --password test", 0, "added container 3"},
        {"add-pfx " + Fixture("pfx-import/exponent-3.pfx") + " --password test", 0, "added container 4"},
        // Primes of unequal size fit no key blob: no way of importing keeps them.
        {"add-pfx " + Fixture("pfx-import/unequal-primes.pfx") + " --password test", 1,
         "did not survive the PFX import"},
        {"add-key " + Fixture("pfx-import/unequal-primes.key.der") + " " + Fixture("pfx-import/unequal-primes.crt.der"),
         1, "private key"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        EXPECT_RUN(Tokenctl(row.command), row.exitCode, row.output);
    }
    const TokenImage image = LoadedToken();
    EXPECT_EQ(image.containers.size(), 4u) << "nothing stored of a refused key";
    for (const token::Container& container : image.containers) {
        EXPECT_TRUE(SignsForItsCertificate(container)) << container.name;
    }
}

TEST_F(TokenctlTest, EncryptedKeysAreRefusedWithAHint) {
    ScopedWorkingDirectory directory;
    std::FILE* file = std::fopen("encrypted.pem", "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("-----BEGIN ENCRYPTED PRIVATE KEY-----\nMIIB\n-----END ENCRYPTED PRIVATE KEY-----\n", file);
    std::fclose(file);
    EXPECT_RUN(Tokenctl("add-key encrypted.pem " + Fixture("user1024.crt.pem")), 1, "decrypt it first");
}

TEST_F(TokenctlTest, AddKeyTakesEveryKeyForm) {
    // PKCS#1 and PKCS#8, PEM and DER; certificates in PEM and DER.
    const char* forms[][3] = {{"plain.key.pem", "plain.crt.pem", "pkcs1-pem"},
                              {"plain.key.der", "plain.crt.der", "pkcs1-der"},
                              {"plain.p8.pem", "plain.crt.der", "pkcs8-pem"},
                              {"plain.p8.der", "plain.crt.pem", "pkcs8-der"}};
    for (const auto& form : forms) {
        EXPECT_RUN(Tokenctl("add-key " + Fixture(form[0]) + " " + Fixture(form[1]) + " --name " + form[2]), 0,
                   std::string(": ") + form[2]);
    }
    EXPECT_RUN(Tokenctl("add-key " + Fixture("signer.key.pem") + " " + Fixture("signer.crt.pem") +
                        " --spec signature"),
               0, "added container 5: Vemo Signer");

    const TokenImage image = LoadedToken();
    ASSERT_EQ(image.containers.size(), 5u);
    for (const token::Container& container : image.containers) {
        EXPECT_TRUE(SignsForItsCertificate(container)) << container.name;
    }
    for (int form = 1; form < 4; ++form) EXPECT_EQ(image.containers[form].publicKey, image.containers[0].publicKey);
    EXPECT_EQ(image.containers[4].keySpec, token::kKeySignature);
}

TEST_F(TokenctlTest, ASecondKeyOfTheOtherKeySpec) {
    ASSERT_EQ(Tokenctl("add-pfx " + Fixture("user1024.pfx") + " --password test --name both").exitCode, 0);
    ASSERT_EQ(Tokenctl("add-empty nokey").exitCode, 0);
    const std::string before = ReadFileBytes(store.path());
    EXPECT_RUN(Tokenctl("add-key " + Fixture("signer.key.pem") + " " + Fixture("signer.crt.pem") + " --into both"), 1,
               "choose the signature one with --spec");
    EXPECT_RUN(Tokenctl("add-key " + Fixture("signer.key.pem") + " " + Fixture("signer.crt.pem") +
                        " --spec signature --into nokey"),
               1, "has no key");
    EXPECT_RUN(Tokenctl("add-key " + Fixture("signer.key.pem") + " " + Fixture("signer.crt.pem") +
                        " --spec signature --into nobody"),
               1, "no container named \"nobody\"");
    EXPECT_EQ(ReadFileBytes(store.path()), before);

    EXPECT_RUN(Tokenctl("add-pfx " + Fixture("signer.pfx") + " --password test --spec signature --into both"), 0,
               "added a second key to container both");
    EXPECT_RUN(Tokenctl("add-key " + Fixture("plain.key.pem") + " " + Fixture("plain.crt.pem") +
                        " --spec signature --into both"),
               1, "already holds two keys");
    EXPECT_RUN(Tokenctl("list"), 0, "  key: exchange, RSA 1024 bits\n");
    EXPECT_RUN(Tokenctl("list"), 0, "  second key: signature, RSA 2048 bits\n  certificate: ");

    const token::Container both = LoadedToken().containers[0];
    ASSERT_TRUE(both.secondKey);
    EXPECT_EQ(both.keyOf(token::kKeySignature)->certificate, FixtureBytes("signer.crt.der"));
    EXPECT_EQ(both.keyOf(token::kKeyExchange)->certificate, FixtureBytes("user1024.crt.der"));
    EXPECT_EQ(ReadFileBytes(store.path()).substr(0, 8), "VEMOTOK2");
}

TEST_F(TokenctlTest, ContainersWithoutKey) {
    EXPECT_RUN(Tokenctl("add-pseudo *defalut*"), 0, "added container 1: *defalut*");
    EXPECT_RUN(Tokenctl("add-empty \"name with spaces\""), 0, "added container 2: name with spaces");
    EXPECT_RUN(Tokenctl("add-empty *defalut*"), 1, "already holds");
    const std::string longName(300, 'L');
    EXPECT_RUN(Tokenctl("add-empty " + longName), 0, "added container 3");

    const TokenImage image = LoadedToken();
    ASSERT_EQ(image.containers.size(), 3u);
    EXPECT_EQ(image.containers[1].name, "name with spaces");
    EXPECT_EQ(image.containers[2].name, longName);
    for (const token::Container& container : image.containers) {
        EXPECT_FALSE(container.hasKey());
        EXPECT_TRUE(container.certificate.empty());
    }
}

TEST_F(TokenctlTest, FaultsAreSetAndCleared) {
    ASSERT_EQ(Tokenctl("add-empty first").exitCode, 0);
    EXPECT_RUN(Tokenctl("fail UTEnumCtn 0x0E0000AA"), 0, "UTEnumCtn now returns 0x0e0000aa");
    EXPECT_RUN(Tokenctl("fail UTGenRandomNumber -7"), 0, "0xfffffff9");
    EXPECT_RUN(Tokenctl("fail UTGetCurCert 4294967295"), 0, "0xffffffff");
    EXPECT_RUN(Tokenctl("fail CPSignHash 0x80090016"), 0, "CPSignHash now returns");
    EXPECT_RUN(Tokenctl("list"), 0, "fault: UTEnumCtn returns 0x0e0000aa");

    uint32_t count = 0, keySpec = 0;
    uint8_t random[4];
    UT_CERT_RECORD record{};
    EXPECT_EQ(UTEnumCtn(1, 0, &count, &keySpec), 0x0E0000AA);
    EXPECT_EQ(UTGenRandomNumber(sizeof random, random), -7);
    EXPECT_EQ(UTGetCurCert(&record), -1);

    EXPECT_RUN(Tokenctl("clear-fault UTEnumCtn"), 0, "UTEnumCtn works again");
    EXPECT_RUN(Tokenctl("clear-fault UTEnumCtn"), 0, "UTEnumCtn had no fault set");
    const ProgramRun list = Tokenctl("list");
    EXPECT_EQ(list.output.find("fault: UTEnumCtn"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("fault: UTGenRandomNumber returns 0xfffffff9"), std::string::npos) << list.output;
    EXPECT_EQ(UTEnumCtn(1, 0, &count, &keySpec), UT_OK);
    EXPECT_EQ(UTGenRandomNumber(sizeof random, random), -7);
    EXPECT_RUN(Tokenctl("clear-faults"), 0, "3 fault(s) cleared");
    EXPECT_EQ(Tokenctl("list").output.find("fault:"), std::string::npos);
    EXPECT_EQ(UTGenRandomNumber(sizeof random, random), UT_OK);
    EXPECT_TRUE(LoadedToken().faults.empty());
}

// The provider's registration, put back as it was found: another test program of this prefix
// may have registered the real provider.
class ProviderRegistrationTest : public testing::Test {
protected:
    void TearDown() override {
        std::string error;
        if (original_) {
            token::provision::RegisterTokenProvider(*original_, error);
        } else {
            token::provision::UnregisterTokenProvider(error);
        }
    }

private:
    std::optional<std::string> original_ = token::provision::RegisteredTokenProvider();
};

DWORD DwordValue(HKEY key, const char* name) {
    DWORD value = 0xDEADBEEF;
    DWORD size = sizeof value;
    RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    return value;
}

TEST_F(ProviderRegistrationTest, RegisterAndUnregister) {
    // Any DLL stands in for the provider here: registering does not load it.
    const std::wstring dll = ProgramDirectory() + L"\\UTSecDll.dll";
    const std::string dllPath(dll.begin(), dll.end());
    EXPECT_RUN(Tokenctl("register-provider " + Quoted(dllPath)), 0, "registered");

    win::RegistryKey key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                            "SOFTWARE\\Microsoft\\Cryptography\\Defaults\\Provider\\"
                            "UNION Technology Ekey Cryptographic Provider",
                            0, KEY_READ, key.put()),
              ERROR_SUCCESS);
    char path[MAX_PATH] = {};
    DWORD size = sizeof path;
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueExA(key.get(), "Image Path", nullptr, &type, reinterpret_cast<BYTE*>(path), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(lstrcmpiA(path, dllPath.c_str()), 0) << path;
    EXPECT_EQ(DwordValue(key.get(), "Type"), 1u);
    EXPECT_EQ(DwordValue(key.get(), "SigInFile"), 0u);
    key.reset();

    EXPECT_RUN(Tokenctl("unregister-provider"), 0, "is not registered");
    EXPECT_FALSE(token::provision::RegisteredTokenProvider());
    EXPECT_RUN(Tokenctl("unregister-provider"), 0, "is not registered");
    EXPECT_RUN(Tokenctl("register-provider C:\\no\\such\\provider.dll"), 1, "no provider DLL at");
    EXPECT_FALSE(token::provision::RegisteredTokenProvider());
}

TEST(Tokenctl, StoreEntriesComeAndGo) {
    const struct {
        const char* arguments;  // store, file, options
        const char* kind;
    } cases[] = {
        {"ROOT root-a.crt.pem", "certificate"},
        {"ROOT root-a.crl.pem", "revocation list"},
        {"CA intermediate.crt.der", "certificate"},
        {"ROOT root-a.crt.b64 --machine", "certificate"},
        {"ROOT root-a.crl.der --machine", "revocation list"},
    };
    for (const auto& c : cases) {
        std::string store, file, options;
        std::istringstream(c.arguments) >> store >> file >> options;
        const std::string arguments = store + " " + Fixture(file) + " " + options;
        const std::string kind = c.kind;
        EXPECT_RUN(Tokenctl("store-add " + arguments), 0, "added the " + kind);
        EXPECT_RUN(Tokenctl("store-add " + arguments), 0, "already in");
        EXPECT_RUN(Tokenctl("store-remove " + arguments), 0, "removed the " + kind);
        EXPECT_RUN(Tokenctl("store-remove " + arguments), 1, "is not in");
    }
    EXPECT_RUN(Tokenctl("store-add ROOT " + Fixture("user1024.key.pem")), 1, "neither");
    EXPECT_RUN(Tokenctl("store-add ROOT"), 2, "a store name and a file");
}

}  // namespace
}  // namespace vemo::test
