// "Tipărire și PDF": the month's payment lists as the service's official documents, as the list laid
// out here, and as per-apartment slips.
import { useCallback, useEffect, useState } from 'react';
import { formatPeriod } from '../../core/format';
import { Button, Dialog, EmptyState, Tabs } from '../../core/toolkit';
import { CustomTab } from './CustomTab';
import { OfficialTab } from './OfficialTab';
import { SlipsTab } from './SlipsTab';
import { DEFAULT_SLIP_OPTIONS, type SlipOptions } from './slips.logic';
import './billsPrint.css';

export interface BillsPrintDialogProps {
  open: boolean;
  onClose: () => void;
  year: number;
  month: number;
  /** How many lists the month has; none gives only the explanation. */
  count: number;
}

type Tab = 'official' | 'custom' | 'slips';

const TABS = [
  { value: 'official', label: 'Documente oficiale' },
  { value: 'custom', label: 'PDF personalizat' },
  { value: 'slips', label: 'Fluturași' },
] as const;

export function BillsPrintDialog({ open, onClose, year, month, count }: BillsPrintDialogProps) {
  const [tab, setTab] = useState<Tab>('official');
  const [pendingFormat, setPendingFormat] = useState<string | null>(null);
  const [slipOptions, setSlipOptions] = useState<SlipOptions>(DEFAULT_SLIP_OPTIONS);
  const period = formatPeriod(year, month);
  const formatApplied = useCallback(() => setPendingFormat(null), []);

  useEffect(() => {
    if (open) {
      setTab('official');
      setPendingFormat(null);
      setSlipOptions(DEFAULT_SLIP_OPTIONS);
    }
  }, [open]);

  return (
    <Dialog open={open} onClose={onClose} title="Tipărire și PDF" subtitle={`Liste de plată · ${period}`} width={1180}>
      {count <= 0 ? (
        <div className="bp-none">
          <EmptyState
            title="Nu există liste generate"
            description={`Pentru ${period} nu s-au generat încă liste de plată, deci nu e ce tipări. Generează listele, apoi revino aici — atât varianta „de verificat”, cât și cea „finală” pornesc din listele generate.`}
            actions={<Button variant="primary" onClick={onClose}>Înapoi la generare</Button>}
          />
        </div>
      ) : (
        <div className="bp-dialog">
          <Tabs ariaLabel="Documente" idPrefix="bp-tab" tabs={TABS} value={tab} onChange={(v) => setTab(v)} />
          <div className="bp-body" role="tabpanel" aria-labelledby={`bp-tab-${tab}`}>
            {tab === 'official' && (
              <OfficialTab
                year={year}
                month={month}
                onCustom={(format) => {
                  setPendingFormat(format);
                  setTab('custom');
                }}
              />
            )}
            {tab === 'custom' && <CustomTab year={year} month={month} pendingFormat={pendingFormat} onFormatApplied={formatApplied} />}
            {tab === 'slips' && <SlipsTab year={year} month={month} options={slipOptions} onOptionsChange={setSlipOptions} />}
          </div>
        </div>
      )}
    </Dialog>
  );
}
