/* Test libraries standing for the InChI library: the standard calls and the general key call,
   answering for benzene only (six carbons, each with two ring bonds). The build exports them
   under decorated stdcall names, under plain names with the C convention, or under plain
   names with stdcall (STANDIN_STDCALL); with STANDIN_DECOYS the plain names lead to decoys
   that answer methane, so that a binding that takes them shows. With STANDIN_NEEDS_DEPENDENCY
   it imports an entry of a library of its own (built with STANDIN_DEPENDENCY). */
#include <stdlib.h>
#include <string.h>

#ifdef STANDIN_STDCALL
#define STANDIN_CONV __stdcall
#else
#define STANDIN_CONV __cdecl
#endif

/* The published records (120 bytes an atom). */
typedef struct {
  double x, y, z;
  short neighbor[20];
  signed char bond_type[20];
  signed char bond_stereo[20];
  char elname[6];
  short num_bonds;
  signed char num_iso_H[4];
  short isotopic_mass;
  signed char radical;
  signed char charge;
} standin_Atom;

typedef struct {
  standin_Atom* atom;
  void* stereo0D;
  char* szOptions;
  short num_atoms;
  short num_stereo0D;
} standin_Input;

typedef struct {
  char* szInChI;
  char* szAuxInfo;
  char* szMessage;
  char* szLog;
} standin_Output;

static const char BenzeneInchi[] = "InChI=1S/C6H6/c1-2-4-6-5-3-1/h1-6H";
static const char BenzeneKey[] = "UHOVQNZJYSORNB-UHFFFAOYSA-N";
static const char MethaneInchi[] = "InChI=1S/CH4/h1H4";
static const char MethaneKey[] = "VNWKTOKETHGBQD-UHFFFAOYSA-N";

static char* Copy(const char* S) {
  char* c = (char*)malloc(strlen(S) + 1);
  if (c) strcpy(c, S);
  return c;
}

static int IsBenzene(const standin_Input* In) {
  int i;
  if (!In || !In->atom || In->num_atoms != 6) return 0;
  for (i = 0; i < 6; ++i)
    if (strcmp(In->atom[i].elname, "C") != 0 || In->atom[i].num_bonds != 2) return 0;
  return 1;
}

static int Answer(standin_Input* In, standin_Output* Out, const char* Inchi) {
  memset(Out, 0, sizeof *Out);
  if (!IsBenzene(In)) {
    Out->szMessage = Copy("The stand-in knows benzene only");
    return 2; /* inchi_Ret_ERROR */
  }
  Out->szInChI = Copy(Inchi);
  Out->szAuxInfo = Copy("AuxInfo=1/1/N:1,2,3,4,5,6");
  return 0;
}

static int KeyOf(const char* Inchi, char* Key) {
  if (!Inchi || !Key) return 1;
  if (strcmp(Inchi, BenzeneInchi) == 0) {
    strcpy(Key, BenzeneKey);
    return 0;
  }
  if (strcmp(Inchi, MethaneInchi) == 0) {
    strcpy(Key, MethaneKey);
    return 0;
  }
  return 1; /* INCHIKEY_UNKNOWN_ERROR */
}

int STANDIN_CONV GetStdINCHI(standin_Input* In, standin_Output* Out) {
  return Answer(In, Out, BenzeneInchi);
}

void STANDIN_CONV FreeStdINCHI(standin_Output* Out) {
  if (!Out) return;
  free(Out->szInChI);
  free(Out->szAuxInfo);
  free(Out->szMessage);
  free(Out->szLog);
  memset(Out, 0, sizeof *Out);
}

int STANDIN_CONV GetStdINCHIKeyFromStdINCHI(const char* Inchi, char* Key) {
  return KeyOf(Inchi, Key);
}

int STANDIN_CONV GetINCHIKeyFromINCHI(const char* Inchi, int Xtra1, int Xtra2, char* Key,
                                      char* Hash1, char* Hash2) {
  if (Xtra1 && Hash1) Hash1[0] = 0;
  if (Xtra2 && Hash2) Hash2[0] = 0;
  return KeyOf(Inchi, Key);
}

#ifdef STANDIN_DECOYS
int STANDIN_CONV DecoyGetStdINCHI(standin_Input* In, standin_Output* Out) {
  return Answer(In, Out, MethaneInchi);
}
#endif

/* Something every variant exports, so that a library without the calls still loads. */
#if defined(STANDIN_DEPENDENCY)
/* The library of its own that one stand-in needs. */
int StandInDependency(void) { return 1; }
#elif defined(STANDIN_NEEDS_DEPENDENCY)
__declspec(dllimport) int StandInDependency(void);
int StandInVersion(void) { return StandInDependency(); }
#else
int StandInVersion(void) { return 1; }
#endif
